// A fresh ORV computer for one test: a prefix in a temporary host folder, a fake clock, a fixed
// environment, and a databank store on it. The file system is the real one, wrapped so that a
// test can make chosen operations fail.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "node/computer.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/os.h"

namespace testing_support {

// Passes everything to the real file system unless `fail` says that an operation on a path
// should fail; it then throws the FileError the host would have raised (a full disk, or a folder
// that may not be read).
class FaultyOs : public platform::Os {
 public:
  using Os::Os;
  std::function<bool(std::string_view operation, std::string_view path)> fail;

  platform::File OpenAppend(std::string_view path) override;
  // A file that may not be read ("open for reading") fails as one without permission would.
  platform::File OpenRegular(std::string_view path) override;
  void Append(platform::File& file, std::string_view bytes) override;
  void WriteAt(platform::File& file, int64_t offset, std::string_view bytes) override;
  void Rename(std::string_view from, std::string_view to) override;
  void RenameOver(std::string_view from, std::string_view to) override;
  platform::File OpenAppendIn(platform::Folder& folder, std::string_view name,
                              bool create) override;
  void MoveIn(platform::Folder& folder, std::string_view from, std::string_view to,
              bool replace) override;
  void Remove(std::string_view path) override;
  // A folder that cannot be read ("list the folder") fails as one without permission would.
  std::vector<platform::FolderEntry> ListFolderEntries(std::string_view path,
                                                       bool look_at_each) override;

 private:
  void MaybeFail(std::string_view operation, std::string_view path, int error = ENOSPC);
};

// 11-12-2005 19:16:05.570, whose seconds since midnight read as 69365.5703125 in single precision.
platform::Moment DefaultMoment();

class TempPrefix {
 public:
  explicit TempPrefix(std::map<std::string, std::string> environment = {{"TEMP", "C:\\TEMP"}},
                      std::string program_folder = "C:\\ORV\\Test");
  ~TempPrefix();

  const std::string& root() const { return root_; }
  platform::FakeClock& clock() { return clock_; }
  FaultyOs& os() { return *os_; }
  node::Computer& computer() { return *computer_; }
  databank::Store& db() { return computer_->db; }
  interface_files::Files& files() { return computer_->files; }
  status::Status& status() { return computer_->status; }
  messaging::Io& io() { return computer_->io; }
  messaging::Zelk& zelk() { return computer_->zelk; }
  // Answers the message boxes of this computer and counts the event pumps.
  platform::ScriptedDesktop& desktop() { return desktop_; }

  // Bytes of the file at a virtual path; empty when it is missing.
  std::string Read(std::string_view virtual_path) const;
  void Write(std::string_view virtual_path, std::string_view bytes) const;
  bool Exists(std::string_view virtual_path) const;
  // The messages of a log in the program folder (Database_IO.log unless named), one per line,
  // without their stamps (lines without a stamp stand as they are).
  std::vector<std::string> LogMessages(std::string_view log_name = "Database_IO.log") const;
  void ClearLog(std::string_view log_name = "Database_IO.log") const;

 private:
  std::string root_;
  platform::FakeClock clock_;
  platform::ScriptedDesktop desktop_;
  std::unique_ptr<FaultyOs> os_;
  std::unique_ptr<node::Computer> computer_;
};

}  // namespace testing_support
