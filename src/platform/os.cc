/*
 * Carries out file, folder and process operations for callers that name things by virtual path.
 * Locate turns such a path into a host path, a system call acts on it, and a failed call mostly
 * becomes a FileError with the operation, the path as given and the host path. Opened files hold a
 * channel number from the open to the close, logs excepted. Whole-file copies and replacements are
 * written to a side file and then renamed into place. Operations on an open Folder go through its
 * descriptor and accept only plain names.
 */
#include "platform/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/text.h"
#include "platform/log_files.h"
#include "platform/name_lookup.h"

extern char** environ;

namespace platform {
namespace {

FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  info.size = st.st_size;
  // Seconds and nanoseconds become one number, so two times compare in one step: 2 s and 5 ns give
  // 2000000005.
  info.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  info.changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  info.inode = st.st_ino;
  info.device = st.st_dev;
  info.is_folder = S_ISDIR(st.st_mode);
  info.is_regular = S_ISREG(st.st_mode);
  info.is_link = S_ISLNK(st.st_mode);
  return info;
}

FileKind KindOf(mode_t mode) {
  return S_ISREG(mode)   ? FileKind::kRegular
         : S_ISDIR(mode) ? FileKind::kFolder
         : S_ISLNK(mode) ? FileKind::kLink
                         : FileKind::kOther;
}

// Opens only what is a regular file, and never waits on the way: the look before the open spares
// a device the side effects an open of it may have, and the one after catches a path that became
// something else in between. O_NONBLOCK lets an open of a FIFO come back at once.
int OpenRegularFile(const Located& located, const std::string& path) {
  if (located.exists && !S_ISREG(located.status.st_mode)) {
    throw FileError(NotRegularFile(), "open for reading", path, located.host);
  }
  int fd;
  do {
    // Non-blocking mode stays set on the descriptor, which makes no difference to reads of a
    // regular file.
    fd = ::open(located.host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // Opening a socket file fails with ENXIO; that is reported like the other things that are not
  // regular files.
  if (fd < 0 && errno == ENXIO)
    throw FileError(NotRegularFile(), "open for reading", path, located.host);
  if (fd < 0) throw FileError(errno, "open for reading", path, located.host);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(NotRegularFile(), "open for reading", path, located.host);
  }
  return fd;
}

// Expects a host path with a slash in it: "/a/b" gives "/a", and "/a" gives the empty string, at
// which CreateFolders stops climbing.
std::string ParentOf(const std::string& host) { return host.substr(0, host.find_last_of('/')); }

// Copies what is left to read of one descriptor to another; gives 0, or the errno of the read
// (negated) or of the write that failed.
int CopyBytes(int in, int out) {
  std::string buffer(1 << 16, '\0');
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) return 0;
    // A write may take fewer bytes than offered, so the rest of the block is offered again before
    // the next read overwrites the buffer.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      done += w;
    }
  }
}

// "C:\" and "a" give "C:\a", "C:\data" and "a" give "C:\data\a". The text serves messages and the
// path a File carries; the system calls use the folder's descriptor and the bare name.
std::string InFolder(const Folder& folder, std::string_view name) {
  const std::string& path = folder.path();
  bool closed = !path.empty() && (path.back() == '\\' || path.back() == '/');
  return path + (closed ? "" : "\\") + std::string(name);
}

// A name of a file in a folder reached from the folder: one component, which no step can lead
// out of it.
void CheckPlainName(const Folder& folder, std::string_view name, const char* operation) {
  // The length 2 is needed because a literal taken as a C string would end before its null byte. A
  // null inside the name must be refused, since the system call would see the name cut off there.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    throw FileError(EINVAL, operation, InFolder(folder, name));
  }
}

std::string HostInFolder(const Folder& folder, std::string_view name) {
  return folder.real_host_path() + "/" + std::string(name);
}

}  // namespace

File::File(File&& other) noexcept
    : os_(other.os_),
      fd_(other.fd_),
      channel_(other.channel_),
      path_(std::move(other.path_)),
      host_path_(std::move(other.host_path_)) {
  // The moved-from File must not close the descriptor or release the channel a second time; -1
  // makes its destructor do nothing.
  other.fd_ = -1;
}

Folder::Folder(Folder&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      real_host_path_(std::move(other.real_host_path_)) {
  // Leaves the descriptor with one owner, as for File.
  other.fd_ = -1;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

File::~File() {
  // A destructor must not throw, so a failure of the close is dropped here; a caller who needs to
  // hear of it calls Close first. The Os must outlive its Files, because the close goes through
  // it.
  if (fd_ >= 0) os_->CloseQuietly(*this);
}

// LogFiles gets a reference to an Os still under construction, which works because its constructor
// only stores it.
Os::Os(Prefix prefix, std::string program_folder, Clock& clock, Environment environment)
    : prefix_(std::move(prefix)),
      program_folder_(std::move(program_folder)),
      clock_(clock),
      environment_(std::move(environment)),
      console_desktop_(std::cerr),
      logs_(std::make_unique<LogFiles>(*this)) {}

// Defined here, where log_files.h makes LogFiles a complete type, as the unique_ptr needs in order
// to delete it.
Os::~Os() = default;

std::string Os::ProgramFileName() const {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text comes
  // back.
  return program_folder_.substr(program_folder_.find_last_of("\\/") + 1);
}

// Returns once the exec has succeeded, and throws when the program is missing, is a folder or
// cannot be started. It does not wait for the program to finish.
void Os::StartProgram(std::string_view path, int window_state) {
  Located program = Locate(path);
  if (!program.exists || S_ISDIR(program.status.st_mode)) {
    throw FileError(ENOENT, "start", std::string(path), program.host);
  }
  // A program that outlives this process runs in a grandchild; the child exits at once, so the
  // program belongs to init and never lingers as a zombie of ours. One that ends with this
  // process is the child itself. A close-on-exec pipe carries a failed start's errno, and its
  // closing tells that the exec has happened.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0)
    throw FileError(errno, "start", std::string(path), program.host);
  // Everything the children need is built before the fork: between fork and exec only
  // async-signal-safe calls are made.
  std::string state = "ORV_WINDOW_STATE=" + std::to_string(window_state);
  // Holds pointers into environ and into `state`, so both must stay in place until the exec. An
  // inherited ORV_WINDOW_STATE is left out, so the program sees just the value added here; 17 is
  // the length of that name with its equals sign.
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable) {
    if (std::strncmp(*variable, "ORV_WINDOW_STATE=", 17) != 0) environment.push_back(*variable);
  }
  environment.push_back(state.data());
  // execve finds the end of the list by this null pointer.
  environment.push_back(nullptr);
  char* argv[] = {program.host.data(), nullptr};
  const bool ends_with_us = started_programs_end_with_this_process_;
  // Taken before the fork, so that the child can later compare its parent with the process that
  // really started it.
  const pid_t starter = ::getpid();
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    // Sends the errno to the parent and leaves by _exit, which skips the exit handlers and stream
    // flushing that belong to the parent.
    auto fail = [&](int error) {
      (void)!::write(report[1], &error, sizeof error);
      ::_exit(127);
    };
    ::setsid();
    if (ends_with_us) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // A starter that died before the request took hold never sends the signal.
      if (::getppid() != starter) ::_exit(0);
    } else if (pid_t grandchild = ::fork(); grandchild != 0) {
      // The middle child gets here, with the grandchild's id or a failed fork; the grandchild
      // itself sees 0 and goes on to the exec.
      if (grandchild < 0) fail(errno);
      ::_exit(0);
    }
    ::execve(program.host.c_str(), argv, environment.data());
    // execve returns only when it has failed.
    fail(errno);
  }
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    throw FileError(errno, "start", std::string(path), program.host);
  }
  // The middle child exits at once, so this wait is short. A child that is to end with this
  // process runs the program itself, and a wait here would last as long as the program does.
  if (!ends_with_us) ::waitpid(child, nullptr, 0);
  int error = 0;
  ssize_t n;
  do {
    // Gives 0 bytes when the exec closes the last write end. The parent's own copy had to be
    // closed before this, or the read would wait for ever.
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == sizeof error) {
    // The child that reported the failure is exiting and is reaped here; in the other case the
    // middle child was reaped above.
    if (ends_with_us) ::waitpid(child, nullptr, 0);
    throw FileError(error, "start", std::string(path), program.host);
  }
}

// A value that starts with "/" is taken for a host path and given as a virtual path when the
// prefix has one for it; other values come back unchanged.
std::string Os::EnvironmentVariable(std::string_view name) const {
  std::string value = environment_.Get(name);
  if (!value.empty() && value[0] == '/') {
    if (auto as_virtual = prefix_.VirtualPathOf(value)) return *as_virtual;
  }
  return value;
}

// Throws only when the text cannot be used as a path. A missing file is no error here: callers
// look at `exists`, or let the system call fail.
Located Os::Locate(std::string_view path) const {
  std::optional<Located> located = prefix_.Locate(path, program_folder_);
  if (!located) throw FileError(EINVAL, "use the path", std::string(path));
  return *located;
}

std::string Os::HostPath(std::string_view path) const { return Locate(path).host; }

std::optional<std::string> Os::VirtualPathOf(const std::string& host_path) const {
  return prefix_.VirtualPathOf(host_path);
}

// An unusable path and a missing file both give nullopt, so callers that must tell them apart use
// Locate.
std::optional<FileInfo> Os::Stat(std::string_view path) {
  std::optional<Located> located = prefix_.Locate(path, program_folder_);
  if (!located || !located->exists) return std::nullopt;
  return InfoOf(located->status);
}

std::optional<FileInfo> Os::LinkStat(std::string_view path) {
  std::optional<Located> located = prefix_.Locate(path, program_folder_);
  if (!located) return std::nullopt;
  // A drive itself is a link of the prefix, which stands for the folder it leads to.
  if (located->host.ends_with(':')) return Stat(path);
  struct stat st {};
  // lstat describes a link itself, where Stat describes what it leads to.
  if (::lstat(located->host.c_str(), &st) != 0) return std::nullopt;
  return InfoOf(st);
}

std::string Os::RealPath(std::string_view path) {
  Located located = Locate(path);
  // With a null buffer realpath allocates the result, which is freed once copied.
  char* real = ::realpath(located.host.c_str(), nullptr);
  if (!real) throw FileError(errno, "follow the links of", std::string(path), located.host);
  std::string host = real;
  ::free(real);
  std::optional<std::string> as_virtual = VirtualPathOf(host);
  // The links may lead to a host folder that has no virtual path; the caller then gets ENOENT with
  // the host path reached.
  if (!as_virtual) throw FileError(ENOENT, "follow the links of", std::string(path), host);
  return *as_virtual;
}

// Gives the text stored in the link, not turned into a virtual path, or an empty string when the
// path is missing or is no link.
std::string Os::LinkTarget(std::string_view path) {
  Located located = Locate(path);
  std::string target(4096, '\0');
  ssize_t n = ::readlink(located.host.c_str(), target.data(), target.size());
  // readlink writes no terminating null, so its result is the only measure of the length.
  target.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return target;
}

// True for whatever exists and is not a folder, so a FIFO or a device counts too; OpenRegular is
// the stricter test.
bool Os::IsFile(std::string_view path) {
  std::optional<FileInfo> info = Stat(path);
  return info && !info->is_folder;
}

std::string Os::StoredName(std::string_view path) {
  std::optional<Located> located = prefix_.Locate(path, program_folder_);
  if (!located || !located->exists) return {};
  return located->host.substr(located->host.find_last_of('/') + 1);
}

// The channel is taken after the open has succeeded, so a failed open uses up no number. The mode
// 0666 matters only with O_CREAT and is narrowed by the umask; O_CLOEXEC keeps the descriptor out
// of started programs.
File Os::Open(std::string_view path, int flags, const char* operation, bool takes_channel) {
  Located located = Locate(path);
  int fd;
  do {
    fd = ::open(located.host.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError(errno, operation, std::string(path), located.host);
  return File(this, fd, takes_channel ? AcquireChannel() : 0, std::string(path),
              std::move(located.host));
}

File Os::OpenRegular(std::string_view path) {
  Located located = Locate(path);
  int fd = OpenRegularFile(located, std::string(path));
  return File(this, fd, AcquireChannel(), std::string(path), std::move(located.host));
}

FileInfo Os::Info(File& file) {
  struct stat st {};
  // Asks the descriptor and not the path, so the answer is about the open file even after a rename
  // or a removal.
  if (::fstat(file.fd_, &st) != 0) throw FileError(errno, "look at", file.path_, file.host_path_);
  return InfoOf(st);
}

std::string Os::RealPathOf(File& file) {
  // The kernel's link for a descriptor names where the open file is now, even if it was renamed
  // since the open.
  std::string link = "/proc/self/fd/" + std::to_string(file.fd_);
  std::string host(4096, '\0');
  ssize_t n = ::readlink(link.c_str(), host.data(), host.size());
  if (n <= 0) throw FileError(errno, "follow the links of", file.path_, file.host_path_);
  host.resize(static_cast<size_t>(n));
  std::optional<std::string> as_virtual = VirtualPathOf(host);
  if (!as_virtual) throw FileError(ENOENT, "follow the links of", file.path_, host);
  return *as_virtual;
}

// O_EXCL joins the check and the creation in one step: an existing file gives EEXIST, and of two
// processes creating the same path only one succeeds.
File Os::CreateNew(std::string_view path) {
  return Open(path, O_WRONLY | O_CREAT | O_EXCL, "create");
}

void Os::CopyFile(std::string_view from, std::string_view to) {
  Located source = Locate(from);
  Located target = Locate(to);
  if (!source.exists) throw FileError(ENOENT, "copy", std::string(from), source.host);
  if (S_ISDIR(source.status.st_mode))
    throw FileError(EISDIR, "copy", std::string(from), source.host);
  // A FIFO would hold the copy for ever, a device feed it for ever.
  int in = OpenRegularFile(source, std::string(from));
  // Inode numbers repeat between file systems, so only inode and device together identify a file.
  if (target.exists && target.status.st_ino == source.status.st_ino &&
      target.status.st_dev == source.status.st_dev) {
    ::close(in);
    return;  // the same file: copying it over itself would only risk it
  }
  // The side file lies beside the target because a rename works only within one file system. Until
  // that rename the target keeps its old content, so a failed copy does not damage it.
  std::string partial = target.host + ".orv-copying";
  // Keeps errno before the unlink can change it, and always throws, so the code after a call of it
  // is not reached.
  auto fail = [&](const std::string& operation) {
    int error = errno;
    ::unlink(partial.c_str());
    throw FileError(error, operation, std::string(to), target.host);
  };
  int out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    fail("create");
  }
  int copied = CopyBytes(in, out);
  ::close(in);
  if (copied != 0) {
    ::close(out);
    // Puts back the errno that `fail` reads, which the closes may have changed. CopyBytes giving
    // -5 is a read error 5, giving 5 is a write error 5.
    errno = copied < 0 ? -copied : copied;
    fail(copied < 0 ? "read " + std::string(from) + " to copy it to" : std::string("write to"));
  }
  // A close can report a write that failed late, so it has to succeed before the side file may
  // take the target's place.
  if (::close(out) != 0) fail("write to");
  if (::rename(partial.c_str(), target.host.c_str()) != 0) fail("replace");
}

std::string Os::ReadAll(std::string_view path) {
  File file = OpenRead(path);
  std::string bytes;
  char buffer[65536];
  // Reads until a read gives 0 instead of asking for the size first, so a file that grows
  // meanwhile is followed to its end.
  for (size_t n; (n = Read(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  Close(file);
  return bytes;
}

// Readers of the path find either the old content or the new, since the rename swaps them in one
// step. The suffix must stay the one RemoveUnfinishedReplace deletes.
void Os::ReplaceFile(std::string_view path, std::string_view bytes) {
  Located target = Locate(path);
  std::string partial = target.host + ".orv-writing";
  // O_TRUNC empties a side file left behind by an interrupted run.
  int out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) throw FileError(errno, "create", std::string(path), target.host);
  while (!bytes.empty()) {
    ssize_t n = ::write(out, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(out);
      ::unlink(partial.c_str());
      throw FileError(error, "write to", std::string(path), target.host);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // When the close fails the rename is not tried, so errno belongs to the step that failed and the
  // target stays as it was.
  if (::close(out) != 0 || ::rename(partial.c_str(), target.host.c_str()) != 0) {
    int error = errno;
    ::unlink(partial.c_str());
    throw FileError(error, "replace", std::string(path), target.host);
  }
}

// Finding no side file is the normal case and no error. Must not run during a ReplaceFile of the
// same path, whose rename would then find nothing to move.
void Os::RemoveUnfinishedReplace(std::string_view path) {
  std::string partial = Locate(path).host + ".orv-writing";
  if (::unlink(partial.c_str()) != 0 && errno != ENOENT) {
    throw FileError(errno, "delete", std::string(path) + ".orv-writing", partial);
  }
}

void Os::MarkExecutable(std::string_view path) {
  Located located = Locate(path);
  // Sets the whole mode, not just the execute bits, and chmod does not apply the umask.
  if (::chmod(located.host.c_str(), 0755) != 0) {
    throw FileError(errno, "make executable", std::string(path), located.host);
  }
}

namespace {

int FlockOperation(LockKind kind) { return kind == LockKind::kShared ? LOCK_SH : LOCK_EX; }

}  // namespace

// Waits until the lock is granted. A flock lock belongs to the open file, so closing the File ends
// it, and two Files opened separately on one path exclude each other even within this process.
void Os::Lock(File& file, LockKind kind) {
  int rc;
  do {
    rc = ::flock(file.fd_, FlockOperation(kind));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) throw FileError(errno, "lock", file.path_, file.host_path_);
}

bool Os::TryLock(File& file, LockKind kind) {
  int rc;
  do {
    rc = ::flock(file.fd_, FlockOperation(kind) | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  // Another holder is an expected answer and gives false; other failures throw.
  if (errno == EWOULDBLOCK) return false;
  throw FileError(errno, "lock", file.path_, file.host_path_);
}

FolderLock Os::LockFolderOf(std::string_view path, LockKind kind) {
  std::optional<Located> located = prefix_.Locate(path, program_folder_);
  if (!located) return {};  // a text that names no file has no folder to keep
  // Works from the text of the host path, so the file itself need not exist.
  return folder_locks_.Take(ParentOf(located->host), kind);
}

File Os::OpenRead(std::string_view path) { return Open(path, O_RDONLY, "open for reading"); }

// O_APPEND makes each write land at the end the file has at that moment, also when other processes
// append to it.
File Os::OpenAppend(std::string_view path) {
  return Open(path, O_WRONLY | O_APPEND | O_CREAT, "open for appending");
}

// Gets channel 0, which ReleaseChannel ignores, so open logs do not shift the numbers of other
// files.
File Os::OpenLog(std::string_view path) {
  return Open(path, O_WRONLY | O_APPEND | O_CREAT, "open for appending", false);
}

// Neither creates nor truncates: a missing file is an error, and the existing bytes stay for
// WriteAt to change in place.
File Os::OpenUpdate(std::string_view path) { return Open(path, O_RDWR, "open for writing"); }

// Gives 0 at the end of the file, and may give fewer bytes than asked for before it.
size_t Os::Read(File& file, char* buffer, size_t size) {
  ssize_t n;
  do {
    n = ::read(file.fd_, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw FileError(errno, "read", file.path_, file.host_path_);
  return static_cast<size_t>(n);
}

size_t Os::ReadAt(File& file, int64_t offset, char* buffer, size_t size) {
  ssize_t n;
  do {
    // pread leaves the file position alone, so ReadAt can be mixed with Read on the same File.
    n = ::pread(file.fd_, buffer, size, offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw FileError(errno, "read", file.path_, file.host_path_);
  return static_cast<size_t>(n);
}

// Writes everything or tries to take back its part. If 30 of 50 bytes reach a file of 100 before
// the disk is full, the size is 130 and the file is cut back to 100.
void Os::Append(File& file, std::string_view bytes) {
  int64_t written = 0;
  while (!bytes.empty()) {
    ssize_t n = ::write(file.fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      // The writers of this project append under a lock, so the last `written` bytes are ours.
      struct stat st {};
      if (written > 0 && ::fstat(file.fd_, &st) == 0 && st.st_size >= written) {
        (void)!::ftruncate(file.fd_, st.st_size - written);
      }
      throw FileError(error, "write to", file.path_, file.host_path_);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    written += n;
  }
}

// Needs a File opened without O_APPEND, because Linux appends a pwrite on such a descriptor
// whatever the offset. A failure partway leaves the bytes already written in place.
void Os::WriteAt(File& file, int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(file.fd_, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(errno, "write to", file.path_, file.host_path_);
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
}

void Os::Close(File& file) {
  // A second Close does nothing.
  if (file.fd_ < 0) return;
  int fd = file.fd_;
  // Marked closed before the call, so that after a throw the destructor does not close the number
  // again; by then it could belong to another file.
  file.fd_ = -1;
  ReleaseChannel(file.channel_);
  // Linux has released the descriptor even when close gives EINTR, so that is neither retried nor
  // reported.
  if (::close(fd) != 0 && errno != EINTR)
    throw FileError(errno, "close", file.path_, file.host_path_);
}

// Does not test the descriptor: the caller makes sure the File is still open.
void Os::CloseQuietly(File& file) {
  ::close(file.fd_);
  file.fd_ = -1;
  ReleaseChannel(file.channel_);
}

void Os::Rename(std::string_view from, std::string_view to) {
  Located source = Locate(from);
  Located target = Locate(to);
  if (target.exists)
    throw FileError(EEXIST, "rename " + std::string(from) + " to", std::string(to), target.host);
  int rc =
      ::renameat2(AT_FDCWD, source.host.c_str(), AT_FDCWD, target.host.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {
    rc = ::rename(source.host.c_str(), target.host.c_str());  // file system without NOREPLACE
  }
  if (rc != 0)
    throw FileError(errno, "rename " + std::string(from) + " to", std::string(to), target.host);
}

// The Folder keeps a descriptor, so later operations reach this same folder even if its path is
// renamed or replaced.
Folder Os::OpenFolder(std::string_view path) {
  Located located = Locate(path);
  int fd;
  do {
    fd = ::open(located.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError(errno, "open the folder", std::string(path), located.host);
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string real(4096, '\0');
  // The host path without links, as it was at the open; the operations below use it in their
  // messages and for the host path of a File.
  ssize_t n = ::readlink(link.c_str(), real.data(), real.size());
  if (n <= 0) {
    int error = errno;
    ::close(fd);
    throw FileError(error, "follow the links of", std::string(path), located.host);
  }
  real.resize(static_cast<size_t>(n));
  return Folder(fd, std::string(path), std::move(real));
}

std::optional<FileInfo> Os::StatIn(Folder& folder, std::string_view name) {
  CheckPlainName(folder, name, "look at");
  struct stat st {};
  // Does not follow a link in the last place: the link itself is described. Only ENOENT counts as
  // missing, while a refused look throws.
  if (::fstatat(folder.fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError(errno, "look at", InFolder(folder, name), HostInFolder(folder, name));
  }
  return InfoOf(st);
}

// An exact spelling wins without reading the folder; only when there is none is the listing
// searched for another letter case.
std::optional<std::string> Os::FindIn(Folder& folder, std::string_view name) {
  if (StatIn(folder, name)) return std::string(name);
  // fdopendir takes over the descriptor and closedir closes it, so the folder's own cannot be
  // used. Opening "." also gives a read position of its own, which a duplicate would share.
  int fd = ::openat(folder.fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    int error = errno;
    if (fd >= 0) ::close(fd);
    throw FileError(error, "list the folder", folder.path(), folder.real_host_path());
  }
  std::optional<std::string> found = EntryIgnoringCase(dir, name);
  ::closedir(dir);
  return found;
}

// O_NOFOLLOW makes a link in the last place fail, and O_NONBLOCK makes a FIFO without a reader
// fail at once instead of waiting for one.
File Os::OpenAppendIn(Folder& folder, std::string_view name, bool create) {
  CheckPlainName(folder, name, "open for appending");
  int fd;
  do {
    fd = ::openat(folder.fd_, std::string(name).c_str(),
                  O_WRONLY | O_APPEND | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK |
                      O_NOCTTY | O_CLOEXEC,
                  0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw FileError(errno, "open for appending", InFolder(folder, name),
                    HostInFolder(folder, name));
  }
  struct stat st {};
  // A FIFO with a reader or a device can still open, so the descriptor is checked before a File is
  // made of it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(NotRegularFile(), "open for appending", InFolder(folder, name),
                    HostInFolder(folder, name));
  }
  return File(this, fd, AcquireChannel(), InFolder(folder, name), HostInFolder(folder, name));
}

void Os::MoveIn(Folder& folder, std::string_view from, std::string_view to, bool replace) {
  CheckPlainName(folder, from, "rename");
  CheckPlainName(folder, to, "rename");
  std::string source(from), target(to);
  int rc;
  if (replace) {
    rc = ::renameat(folder.fd_, source.c_str(), folder.fd_, target.c_str());
  } else {
    rc = ::renameat2(folder.fd_, source.c_str(), folder.fd_, target.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
      // A file system without RENAME_NOREPLACE: a new link fails as well where a file is.
      rc = ::linkat(folder.fd_, source.c_str(), folder.fd_, target.c_str(), 0);
      // The old name goes only after the new one exists, so the file has a name throughout.
      if (rc == 0) ::unlinkat(folder.fd_, source.c_str(), 0);
    }
  }
  if (rc != 0) {
    throw FileError(errno, "rename " + InFolder(folder, from) + " to", InFolder(folder, to),
                    HostInFolder(folder, to));
  }
}

// Copies into a side file in the folder and moves it to its name at the end. Without `replace`, a
// file already there makes that final move fail, after the copying is done.
void Os::CopyInto(std::string_view from, Folder& folder, std::string_view name, bool replace) {
  CheckPlainName(folder, name, "copy");
  Located source = Locate(from);
  if (!source.exists) throw FileError(ENOENT, "copy", std::string(from), source.host);
  if (S_ISDIR(source.status.st_mode))
    throw FileError(EISDIR, "copy", std::string(from), source.host);
  int in = OpenRegularFile(source, std::string(from));
  // A name in another letter case is the same name: the copy takes that file's place, if any.
  std::optional<std::string> spelled = FindIn(folder, name);
  // When "Report.txt" is there and "REPORT.TXT" is asked for, the copy goes to "Report.txt", so
  // the folder does not get two names that differ only in case.
  std::string target = spelled.value_or(std::string(name));
  std::optional<FileInfo> there = spelled ? StatIn(folder, target) : std::nullopt;
  if (there && there->inode == source.status.st_ino && there->device == source.status.st_dev) {
    ::close(in);
    return;  // the same file: copying it over itself would only risk it
  }
  std::string partial = std::string(name) + ".orv-copying";
  int out = ::openat(folder.fd_, partial.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (out < 0) {
    int error = errno;
    ::close(in);
    throw FileError(error, "create", InFolder(folder, partial), HostInFolder(folder, partial));
  }
  int copied = CopyBytes(in, out);
  ::close(in);
  // A failed close counts as a write error, but does not hide an earlier error of the copy.
  if (::close(out) != 0 && copied == 0) copied = errno;
  // Whichever step throws, including a refused move, the side file is removed before the error
  // goes on.
  try {
    if (copied < 0) throw FileError(-copied, "read", std::string(from), source.host);
    if (copied > 0) {
      throw FileError(copied, "write to", InFolder(folder, name), HostInFolder(folder, name));
    }
    MoveIn(folder, partial, target, replace);
  } catch (const FileError&) {
    ::unlinkat(folder.fd_, partial.c_str(), 0);
    throw;
  }
}

// Without AT_REMOVEDIR unlinkat refuses a folder, and a link is removed itself, not what it leads
// to.
void Os::RemoveIn(Folder& folder, std::string_view name) {
  CheckPlainName(folder, name, "delete");
  if (::unlinkat(folder.fd_, std::string(name).c_str(), 0) != 0) {
    throw FileError(errno, "delete", InFolder(folder, name), HostInFolder(folder, name));
  }
}

// Replaces an existing target in one step, where Rename refuses it.
void Os::RenameOver(std::string_view from, std::string_view to) {
  Located source = Locate(from);
  Located target = Locate(to);
  if (::rename(source.host.c_str(), target.host.c_str()) != 0)
    throw FileError(errno, "rename " + std::string(from) + " to", std::string(to), target.host);
}

void Os::Remove(std::string_view path) {
  Located located = Locate(path);
  if (::unlink(located.host.c_str()) != 0)
    throw FileError(errno, "delete", std::string(path), located.host);
}

void Os::CreateFolders(std::string_view path) {
  Located located = Locate(path);
  if (located.exists) {
    if (S_ISDIR(located.status.st_mode)) return;
    throw FileError(ENOTDIR, "create the folder", std::string(path), located.host);
  }
  // Create each missing folder from the top; the parts that exist are already in their stored
  // spelling, so only the missing tail is created as given.
  std::string host = located.host;
  std::vector<std::string> missing;
  // Climbs until a part exists: for /p/a/b/c with only /p/a there, the list holds c, then b, and
  // the loop after it runs backwards to make b first.
  while (::access(host.c_str(), F_OK) != 0) {
    missing.push_back(host);
    host = ParentOf(host);
    if (host.empty()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST means another process made the folder in the meantime, which is as good.
    if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) {
      throw FileError(errno, "create the folder", std::string(path), located.host);
    }
  }
}

std::vector<std::string> Os::ListFolder(std::string_view path) {
  std::vector<std::string> names;
  for (FolderEntry& entry : ListFolderEntries(path)) names.push_back(std::move(entry.name));
  return names;
}

// Without look_at_each the kind comes from the listing alone and `info` keeps its defaults, except
// where the file system gives no type.
std::vector<FolderEntry> Os::ListFolderEntries(std::string_view path, bool look_at_each) {
  Located located = Locate(path);
  DIR* dir = ::opendir(located.host.c_str());
  if (!dir) throw FileError(errno, "list the folder", std::string(path), located.host);
  std::vector<FolderEntry> entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The reference is valid only until the next emplace_back may move the entries, so it is used
    // within this turn of the loop.
    FolderEntry& listed =
        entries.emplace_back(FolderEntry{std::string(name), FileKind::kOther, {}});
    struct stat st {};
    // Some file systems do not say what a name is; a look at it does.
    if (look_at_each || entry->d_type == DT_UNKNOWN) {
      if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entries.pop_back();  // gone since the folder was read
        continue;
      }
      listed.kind = KindOf(st.st_mode);
      listed.info = InfoOf(st);
      continue;
    }
    listed.kind = entry->d_type == DT_REG   ? FileKind::kRegular
                  : entry->d_type == DT_DIR ? FileKind::kFolder
                  : entry->d_type == DT_LNK ? FileKind::kLink
                                            : FileKind::kOther;
  }
  ::closedir(dir);
  // Directory order is arbitrary; sorting by bytes gives callers the same order each time.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// The buffer keeps its size and old bytes, which spares a LineReader the growth from empty; a
// borrower must track for itself how much of it is valid.
std::string Os::BorrowBuffer() {
  if (spare_buffers_.empty()) return {};
  std::string buffer = std::move(spare_buffers_.back());
  spare_buffers_.pop_back();
  return buffer;
}

void Os::ReturnBuffer(std::string buffer) {
  constexpr size_t kKeepAtMost = 4 * 1024 * 1024;
  // At most four buffers of up to 4 MiB each are kept, so one very long line does not tie up its
  // memory for good.
  if (buffer.size() <= kKeepAtMost && spare_buffers_.size() < 4) {
    spare_buffers_.push_back(std::move(buffer));
  }
}

// Takes the lowest free number: with 1 and 3 in use the next file gets 2.
int Os::AcquireChannel() {
  auto channel = static_cast<size_t>(NextChannel());
  // The added places start as false, which means free.
  if (channel >= channels_in_use_.size()) channels_in_use_.resize(channel + 1);
  channels_in_use_[channel] = true;
  return static_cast<int>(channel);
}

// Tells which number the next file will get without taking it.
int Os::NextChannel() const {
  size_t channel = 1;  // channel 0 is never handed out
  while (channel < channels_in_use_.size() && channels_in_use_[channel]) ++channel;
  return static_cast<int>(channel);
}

void Os::ReleaseChannel(int channel) {
  // Channel 0 marks a file that holds no number, so there is nothing to give back.
  if (channel > 0 && static_cast<size_t>(channel) < channels_in_use_.size()) {
    channels_in_use_[channel] = false;
  }
}

}  // namespace platform
