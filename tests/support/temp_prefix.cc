/*
 * Test support that runs a computer on a real temporary folder and lets a test break chosen file
 * operations. Each FaultyOs override first puts its operation and path to the `fail` hook through
 * MaybeFail, then hands the call to the base Os. TempPrefix builds the chain of folder, Os and
 * computer and takes it down in reverse. Its own helpers use the Os only to turn a virtual path
 * into a host path, so a test can prepare and inspect files while `fail` is set.
 */
#include "support/temp_prefix.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/host_files.h"

namespace testing_support {

// Throws before the real operation starts, so an injected failure leaves the files untouched. With
// no hook set nothing fails. The error is ENOSPC unless the caller passes another.
void FaultyOs::MaybeFail(std::string_view operation, std::string_view path, int error) {
  if (fail && fail(operation, path))
    throw platform::FileError(error, std::string(operation), std::string(path));
}

platform::File FaultyOs::OpenAppend(std::string_view path) {
  MaybeFail("open-append", path);
  return Os::OpenAppend(path);
}

void FaultyOs::Append(platform::File& file, std::string_view bytes) {
  MaybeFail("append", file.path());
  Os::Append(file, bytes);
}

void FaultyOs::WriteAt(platform::File& file, int64_t offset, std::string_view bytes) {
  MaybeFail("write-at", file.path());
  Os::WriteAt(file, offset, bytes);
}

void FaultyOs::Rename(std::string_view from, std::string_view to) {
  MaybeFail("rename", from);
  Os::Rename(from, to);
}

// Shares the name "rename" with Rename and MoveIn, and the hook is given the source path only, so
// a test cannot match on the target.
void FaultyOs::RenameOver(std::string_view from, std::string_view to) {
  MaybeFail("rename", from);
  Os::RenameOver(from, to);
}

platform::File FaultyOs::OpenAppendIn(platform::Folder& folder, std::string_view name,
                                      bool create) {
  // Joins folder and name so that a hook comparing full paths also matches operations made through
  // an open folder.
  MaybeFail("open-append", folder.path() + "\\" + std::string(name));
  return Os::OpenAppendIn(folder, name, create);
}

void FaultyOs::MoveIn(platform::Folder& folder, std::string_view from, std::string_view to,
                      bool replace) {
  MaybeFail("rename", folder.path() + "\\" + std::string(from));
  Os::MoveIn(folder, from, to, replace);
}

platform::File FaultyOs::OpenRegular(std::string_view path) {
  MaybeFail("open for reading", path, EACCES);
  return Os::OpenRegular(path);
}

void FaultyOs::Remove(std::string_view path) {
  MaybeFail("remove", path);
  Os::Remove(path);
}

std::vector<platform::FolderEntry> FaultyOs::ListFolderEntries(std::string_view path,
                                                               bool look_at_each) {
  MaybeFail("list the folder", path, EACCES);
  return Os::ListFolderEntries(path, look_at_each);
}

platform::Moment DefaultMoment() { return platform::Moment{2005, 11, 12, 19, 16, 5, 570}; }

TempPrefix::TempPrefix(std::map<std::string, std::string> environment, std::string program_folder)
    : root_(MakeTempFolder()), clock_(DefaultMoment()) {
  os_ = std::make_unique<FaultyOs>(platform::Prefix::Open(root_), program_folder, clock_,
                                   platform::Environment::Fixed(std::move(environment)));
  os_->CreateFolders(program_folder);
  os_->CreateFolders("C:\\TEMP");
  os_->SetDesktop(desktop_);
  // The computer is built on *os_, so this comes last.
  computer_ = std::make_unique<node::Computer>(*os_);
}

TempPrefix::~TempPrefix() {
  // The computer goes before the Os it refers to, and the folder is removed once both are gone.
  computer_.reset();
  os_.reset();
  RemovePrefixFolder(root_);
}

std::string TempPrefix::Read(std::string_view virtual_path) const {
  return ReadHostFile(os_->HostPath(virtual_path));
}

void TempPrefix::Write(std::string_view virtual_path, std::string_view bytes) const {
  WriteHostFile(os_->HostPath(virtual_path), bytes);
}

bool TempPrefix::Exists(std::string_view virtual_path) const {
  return std::filesystem::exists(os_->HostPath(virtual_path));
}

std::vector<std::string> TempPrefix::LogMessages(std::string_view log_name) const {
  std::string bytes = Read(os_->ProgramFolder() + "\\" + std::string(log_name));
  std::vector<std::string> messages;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    // A last line without a line end runs to the end of the bytes; `pos` then passes the size and
    // the loop stops.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    size_t bar = line.find("| ");
    // A record starts with "mm-dd-yyyy hh:mm:ss"; anything else is a continuation line.
    bool stamped = line.size() > 19 && line[2] == '-' && line[5] == '-' && line[13] == ':';
    // "11-12-2005 19:16:05| Saved" gives "Saved". Only the first "| " is cut at, so later ones
    // stay in the message.
    messages.push_back(stamped && bar != std::string::npos ? line.substr(bar + 2) : line);
    pos = end + 2;
  }
  return messages;
}

void TempPrefix::ClearLog(std::string_view log_name) const {
  // Removing a log that does not exist is no error.
  std::filesystem::remove(os_->HostPath(os_->ProgramFolder() + "\\" + std::string(log_name)));
}

}  // namespace testing_support
