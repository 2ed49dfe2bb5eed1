/*
 * Starts programs with fork and execv and makes sure they are reaped. RunProcess waits for the end
 * and returns status and output; BackgroundProcess discards output; RecordedProcess sends standard
 * output to a file that stays readable after the program is killed, until the object goes. In both
 * classes a pid_ of -1 means nothing is left to signal or wait for. StopProgramsServing instead
 * finds processes it did not start, by scanning /proc.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/host_files.h"

extern char** environ;

namespace testing_support {
namespace {

[[noreturn]] void ExecOrExit(const std::vector<std::string>& argv,
                             const std::vector<std::string>& extra_environment) {
  // putenv keeps the pointer rather than a copy, which is enough here: the strings live until
  // execv replaces the process or _exit ends it.
  for (const std::string& assignment : extra_environment)
    putenv(const_cast<char*>(assignment.c_str()));
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // execv does not search PATH, so the first argument must be a path to the program. It returns
  // only on failure, which the caller then sees as exit status 127.
  execv(args[0], args.data());
  _exit(127);
}

// The process ids whose arguments hold "--prefix" and a folder inside `root`.
std::vector<pid_t> ProgramsServing(const std::string& root) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    // Only the entries of /proc named entirely in digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = ReadHostFile(entry.path().string() + "/cmdline");
    std::vector<std::string> args;
    for (size_t at = 0; at < cmdline.size();) {
      // The kernel separates arguments with NUL bytes: --prefix, NUL, /t/a, NUL yields two
      // arguments. The last one is also taken when no NUL follows it.
      size_t end = cmdline.find('\0', at);
      if (end == std::string::npos) end = cmdline.size();
      args.push_back(cmdline.substr(at, end - at));
      at = end + 1;
    }
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      // The added slash keeps a sibling out: root /tmp/a matches /tmp/a/PC1 but not /tmp/ab/PC1.
      if (args[i] == "--prefix" && args[i + 1].starts_with(root + "/")) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
    }
  }
  return found;
}

}  // namespace

void StopProgramsServing(const std::string& root) {
  // Checked before anything is signalled, since an empty root would match any program with an
  // absolute prefix.
  if (root.empty() || root[0] != '/') throw std::invalid_argument("no absolute folder: " + root);
  for (pid_t pid : ProgramsServing(root)) kill(pid, SIGTERM);
  // Up to 150 waits of 20 ms, about 3 seconds, cut short once a scan finds none. The scan is
  // repeated before SIGKILL, so that only programs still running then are hit.
  for (int tries = 0; tries < 150 && !ProgramsServing(root).empty(); ++tries) usleep(20000);
  for (pid_t pid : ProgramsServing(root)) kill(pid, SIGKILL);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& extra_environment) {
  std::string folder = MakeTempFolder();
  // Input and output go through files rather than pipes, so a program that prints a lot cannot
  // block on a full pipe while the parent sits in waitpid.
  WriteHostFile(folder + "/in", input);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open((folder + "/in").c_str(), O_RDONLY);
    int out = open((folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    ExecOrExit(argv, extra_environment);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  ProcessResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out = ReadHostFile(folder + "/out");
  result.err = ReadHostFile(folder + "/err");
  RemovePrefixFolder(folder);
  return result;
}

std::string InstalledProgram(const std::string& name) {
  for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
    if (std::filesystem::exists(folder + name)) return folder + name;
  }
  return {};
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    ExecOrExit(argv, {});
  }
}

int BackgroundProcess::Stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  // A test that failed while it held the program still must not leave it waiting for ever.
  kill(pid_, SIGCONT);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Forgetting the id makes a second Stop, such as the destructor's, do nothing; the system may
  // since have given that number to another process.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool BackgroundProcess::StopsWithin(std::chrono::milliseconds time) {
  if (pid_ < 0) return true;
  kill(pid_, SIGTERM);
  auto end = std::chrono::steady_clock::now() + time;
  bool ended = false;
  // WNOHANG returns 0 while the program runs, and its id once it has ended and been reaped. The
  // check comes before the clock, so even a time of zero gets one look.
  while (!(ended = waitpid(pid_, nullptr, WNOHANG) == pid_) &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  return ended;
}

RecordedProcess::RecordedProcess(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& extra_environment,
                                 bool keep_input_open)
    : folder_(MakeTempFolder()) {
  std::string out_path = folder_ + "/out";
  int input[2] = {-1, -1};
  if (keep_input_open && pipe(input) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDWR);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(keep_input_open ? input[0] : null, 0);
    dup2(out, 1);
    dup2(null, 2);
    // The child must not hold the writing end of its own input, or it would never see the end of
    // that input after the parent closes its copy.
    if (keep_input_open) close(input[1]);
    ExecOrExit(argv, extra_environment);
  }
  if (keep_input_open) {
    close(input[0]);
    input_ = input[1];
  }
}

RecordedProcess::~RecordedProcess() {
  Kill();
  RemovePrefixFolder(folder_);
}

void RecordedProcess::Kill() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  // Wait reaps the killed program, closes the input pipe and resets pid_.
  Wait();
}

void RecordedProcess::Signal(int signal) const {
  if (pid_ >= 0) kill(pid_, signal);
}

int RecordedProcess::Wait() {
  // Closed before waiting: a program that reads until the end of its input would otherwise never
  // exit, and waitpid would not return.
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ < 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RecordedProcess::Send(std::string_view text) const {
  // write may take only part of the text, so the loop goes on from what was accepted. Without an
  // open input it does nothing.
  for (size_t sent = 0; input_ >= 0 && sent < text.size();) {
    ssize_t n = write(input_, text.data() + sent, text.size() - sent);
    if (n <= 0) throw std::runtime_error("cannot write to the program's input");
    sent += static_cast<size_t>(n);
  }
}

std::string RecordedProcess::Output() const { return ReadHostFile(folder_ + "/out"); }

}  // namespace testing_support
