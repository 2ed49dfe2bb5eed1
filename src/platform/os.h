// The one seam between the system and the host: files named by virtual Windows paths, the clock,
// environment variables and the folder of the running program. Every file operation of the
// system goes through here; the file methods are virtual so that a test can wrap them and make
// one of them fail (a full disk in the middle of a rewrite, a rename that is refused).
//
// Each open file holds a channel number, the lowest number from 1 that no other open file of this
// Os holds, because the databank log reports the channel that an operation used. The logs, which
// stay open, hold none (log_files.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/file_error.h"
#include "platform/folder_lock.h"
#include "platform/prefix.h"
#include "platform/private_files.h"

namespace platform {

struct FileInfo {
  int64_t size = 0;
  int64_t modified_ns = 0;  // last write, nanoseconds since the epoch
  // Last change of the content or of the file's record (a write, a rename, a new owner): unlike
  // the last-write time, no program can set it back.
  int64_t changed_ns = 0;
  uint64_t inode = 0;
  uint64_t device = 0;  // with the inode, names the file whatever path reached it
  bool is_folder = false;
  bool is_regular = false;  // neither a folder nor a FIFO, socket or device
  bool is_link = false;     // only ever set by LinkStat
};

// What a name in a folder is, as itself: a link is a link, whatever it leads to.
enum class FileKind { kRegular, kFolder, kLink, kOther };
struct FolderEntry {
  std::string name;
  FileKind kind;
  FileInfo info;  // of the name itself (a link's own), when the listing was asked to look
};

class Os;
class LogFiles;

// A folder held open: the names in it are reached from it, never through its path again, so what
// is written there stays there whatever the path leads to meanwhile, and no link at a name is
// followed. Closed when it goes out of scope.
class Folder {
 public:
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&&) = delete;
  Folder(const Folder&) = delete;
  ~Folder();

  const std::string& path() const { return path_; }
  // Where the folder really lies on the host (every link on its path followed), as it was opened.
  const std::string& real_host_path() const { return real_host_path_; }

 private:
  friend class Os;
  Folder(int fd, std::string path, std::string real_host_path)
      : fd_(fd), path_(std::move(path)), real_host_path_(std::move(real_host_path)) {}
  int fd_;
  std::string path_;
  std::string real_host_path_;
};

// An open file. Closed when it goes out of scope; Os::Close closes it early and reports a failure.
class File {
 public:
  File(File&& other) noexcept;
  File& operator=(File&&) = delete;
  File(const File&) = delete;
  ~File();

  int channel() const { return channel_; }
  const std::string& path() const { return path_; }
  // Where the path led on the host when the file was opened.
  const std::string& host_path() const { return host_path_; }
  int descriptor() const { return fd_; }

 private:
  friend class Os;
  File(Os* os, int fd, int channel, std::string path, std::string host_path)
      : os_(os),
        fd_(fd),
        channel_(channel),
        path_(std::move(path)),
        host_path_(std::move(host_path)) {}
  Os* os_;
  int fd_;
  int channel_;
  std::string path_;
  std::string host_path_;
};

class Os {
 public:
  // `program_folder` is the virtual folder that holds the program file, such as C:\ORV\Nimbo.
  Os(Prefix prefix, std::string program_folder, Clock& clock, Environment environment);
  virtual ~Os();
  Os(const Os&) = delete;
  Os& operator=(const Os&) = delete;

  const Prefix& prefix() const { return prefix_; }
  const std::string& ProgramFolder() const { return program_folder_; }
  // The program file's name without extension: the last part of the program folder
  // (C:\ORV\Nimbo holds Nimbo.EXE).
  std::string ProgramFileName() const;
  Clock& clock() { return clock_; }
  Moment Now() { return clock_.Now(); }
  int64_t WallNanoseconds() { return clock_.WallNanoseconds(); }
  // A variable that holds a host path (it starts with "/") is given as the virtual path of it.
  std::string EnvironmentVariable(std::string_view name) const;

  // The host path a virtual path maps to; throws FileError for a text that names no file.
  std::string HostPath(std::string_view path) const;
  std::optional<std::string> VirtualPathOf(const std::string& host_path) const;

  // Nothing when the path names nothing (or names no file at all).
  virtual std::optional<FileInfo> Stat(std::string_view path);
  // As Stat, but a link at the end of the path is looked at itself, not followed.
  std::optional<FileInfo> LinkStat(std::string_view path);
  // Where the path really leads, every link on it followed: the virtual path of that place.
  // Throws FileError when it leads nowhere (a link to nothing, ENOENT) or round in a loop (ELOOP).
  std::string RealPath(std::string_view path);
  // What a link says it leads to, as the link holds it; empty for what is no link.
  std::string LinkTarget(std::string_view path);
  bool IsFile(std::string_view path);
  bool Exists(std::string_view path) { return Stat(path).has_value(); }
  // The last component of an existing path as the file system spells it; empty when absent.
  virtual std::string StoredName(std::string_view path);

  virtual File OpenRead(std::string_view path);
  // Opens a regular file for reading without ever waiting: a FIFO, a socket or a device is
  // refused at once with NotRegularFile(), and so is whatever the path leads to when the open
  // finds it no regular file (it may have changed since a look at it).
  virtual File OpenRegular(std::string_view path);
  // What the open file is now, and where it really lies (the virtual path of the file that was
  // opened, whatever has become of its path since).
  FileInfo Info(File& file);
  std::string RealPathOf(File& file);
  // Opens for appending, creating the file when it is missing.
  virtual File OpenAppend(std::string_view path);
  // Opens a log for appending, creating it when it is missing; it holds no channel number.
  virtual File OpenLog(std::string_view path);
  // Opens an existing file for reading and writing at positions.
  virtual File OpenUpdate(std::string_view path);

  // Reads up to `size` bytes; 0 at the end of the file.
  virtual size_t Read(File& file, char* buffer, size_t size);
  virtual size_t ReadAt(File& file, int64_t offset, char* buffer, size_t size);
  // Appends all the bytes or, when the file system fails on the way (a full disk), none: what
  // was written is cut off again before the error goes on, so no half line or half entry stays.
  virtual void Append(File& file, std::string_view bytes);
  virtual void WriteAt(File& file, int64_t offset, std::string_view bytes);
  virtual void Close(File& file);
  // The channel that a file opened now would hold: what the databank log reports for a read
  // answered without opening the file.
  int NextChannel() const;

  // Takes the file's advisory lock, waiting for it. The programs of this project lock queue
  // files so that no entry is read half-written, and the swap file of a rewrite or a queue
  // removal while they work on it, so that nobody takes a live swap file for an abandoned one;
  // programs that do not lock are not hindered.
  virtual void Lock(File& file, LockKind kind);
  // The same without waiting: false when another holds a lock that excludes it.
  virtual bool TryLock(File& file, LockKind kind);
  // The lock of the folder that holds the file at the path (see folder_lock.h).
  FolderLock LockFolderOf(std::string_view path, LockKind kind);

  // Creates a new, empty file; fails when one exists already, so two writers never share it.
  virtual File CreateNew(std::string_view path);
  // Copies a file whole: the copy is written beside the target under another name and then takes
  // the target's place, so a failure leaves no partial target behind. Copying a file onto itself
  // changes nothing.
  virtual void CopyFile(std::string_view from, std::string_view to);

  // The whole content of a file.
  std::string ReadAll(std::string_view path);
  // Writes the bytes as the whole new content of the file: beside it under another name first,
  // which then takes its place, so a reader sees the old file or the new one, never a part.
  virtual void ReplaceFile(std::string_view path, std::string_view bytes);
  // Removes what a ReplaceFile of the path that was killed on its way left beside it. Only for a
  // writer whose turn keeps every other writer of the file away.
  void RemoveUnfinishedReplace(std::string_view path);

  // Lets the file be run as a program (the launchers of registered programs are scripts).
  virtual void MarkExecutable(std::string_view path);

  // Opens an existing folder (the links on its path followed); throws FileError when the path
  // leads to no folder.
  Folder OpenFolder(std::string_view path);
  // What the name in the folder is, itself: a link is not followed. Nothing when it is absent.
  std::optional<FileInfo> StatIn(Folder& folder, std::string_view name);
  // The name in the folder that equals this one, in the same letter case first, else in another
  // (the smallest such); nothing when none does.
  std::optional<std::string> FindIn(Folder& folder, std::string_view name);
  // Opens the regular file of that name in the folder for appending, with `create` creating it
  // when it is missing; a link, a folder or a device there is refused (never followed), and so is
  // a name that is no plain name.
  virtual File OpenAppendIn(Folder& folder, std::string_view name, bool create = true);
  // Moves the file `from` of the folder to the name `to` in it. Without `replace` a file at `to`
  // is never replaced, not even one that appeared a moment ago (the move fails with EEXIST);
  // with it, the move takes that file's place in one step.
  virtual void MoveIn(Folder& folder, std::string_view from, std::string_view to, bool replace);
  // Copies a file whole into the folder under the name (in the spelling of a file there that
  // differs from it only in letter case), written under another name first and moved into place
  // as MoveIn does; a failure leaves no partial file behind. A copy onto itself changes nothing.
  virtual void CopyInto(std::string_view from, Folder& folder, std::string_view name, bool replace);
  void RemoveIn(Folder& folder, std::string_view name);

  // Renames without ever replacing an existing target.
  virtual void Rename(std::string_view from, std::string_view to);
  // Renames, taking the place of an existing target in one step: a reader sees the old file or
  // the new one, never none.
  virtual void RenameOver(std::string_view from, std::string_view to);
  virtual void Remove(std::string_view path);
  virtual void CreateFolders(std::string_view path);
  // The names in a folder (files and folders), sorted.
  std::vector<std::string> ListFolder(std::string_view path);
  // The same names with what each one is, as the folder tells it; with `look_at_each`, each one
  // is looked at too, from the open folder (one short lookup, not the whole path again).
  virtual std::vector<FolderEntry> ListFolderEntries(std::string_view path,
                                                     bool look_at_each = false);

  // Starts the program file at a virtual path as a new process that outlives this one, without
  // waiting for it; the window state (4: normal, 6: minimized, neither taking the focus) reaches
  // it as ORV_WINDOW_STATE. Throws FileError when the program cannot be started.
  virtual void StartProgram(std::string_view path, int window_state);
  // From now on the programs started here end with this process instead: each one is a child of
  // this process (which reaps it) and is sent SIGTERM as soon as this process dies, however it
  // dies. The kernel sends it when the thread that started the program ends, so a process that
  // asks for this starts its programs from its main thread.
  void EndStartedProgramsWithThisProcess() { started_programs_end_with_this_process_ = true; }

  // The logs of this process, kept open between records.
  LogFiles& logs() { return *logs_; }

  // The files of a folder that other programs write as well, named by host paths.
  PrivateFiles& private_files() { return private_files_; }

  Desktop& desktop() { return *desktop_; }
  void SetDesktop(Desktop& desktop) { desktop_ = &desktop; }

  // Read buffers are lent out and taken back, so that the many small reads of the main loop do
  // not allocate (and fault in) fresh memory every time.
  std::string BorrowBuffer();
  void ReturnBuffer(std::string buffer);

 private:
  friend class File;
  Located Locate(std::string_view path) const;
  File Open(std::string_view path, int flags, const char* operation, bool takes_channel = true);
  int AcquireChannel();
  void ReleaseChannel(int channel);
  void CloseQuietly(File& file);

  Prefix prefix_;
  std::string program_folder_;
  Clock& clock_;
  Environment environment_;
  std::vector<bool> channels_in_use_;
  std::vector<std::string> spare_buffers_;
  FolderLocks folder_locks_;
  ConsoleDesktop console_desktop_;
  Desktop* desktop_ = &console_desktop_;
  PrivateFiles private_files_;
  bool started_programs_end_with_this_process_ = false;
  // Last, so that the logs are closed while the rest of the Os still stands.
  std::unique_ptr<LogFiles> logs_;
};

}  // namespace platform
