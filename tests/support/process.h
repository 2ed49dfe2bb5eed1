// Runs a real program for a test, with the given standard input, and collects what it printed.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& extra_environment = {});

// Stops every process whose arguments hold "--prefix" and a folder inside `root` (an absolute
// path, never empty): the programs that a test's engines started for its computers, whose ids the
// test never saw. SIGTERM first, SIGKILL for one that has not ended a few seconds later.
void StopProgramsServing(const std::string& root);

// The path of a program installed in the system's folders, or empty when there is none.
std::string InstalledProgram(const std::string& name);

// A program left running in the background, its output thrown away; stopped with SIGTERM (and
// waited for) when the object goes.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  BackgroundProcess(BackgroundProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  BackgroundProcess(const BackgroundProcess&) = delete;
  ~BackgroundProcess() { Stop(); }
  // Gives the exit status, or -1 when it did not exit normally.
  int Stop();
  // SIGTERM, and whether it ended within the time; one that did not is killed.
  bool StopsWithin(std::chrono::milliseconds time);
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
};

// A program left running with its standard output going to a file, for a test that stops it
// hard (SIGKILL at a moment of its choosing) or waits for it, and then reads what it printed.
class RecordedProcess {
 public:
  // With keep_input_open, its standard input is a pipe that stays open (an interactive program
  // does not see the end of its input) until it is waited for.
  explicit RecordedProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extra_environment = {},
                           bool keep_input_open = false);
  RecordedProcess(const RecordedProcess&) = delete;
  RecordedProcess& operator=(const RecordedProcess&) = delete;
  ~RecordedProcess();
  void Kill();
  void Signal(int signal) const;
  // Gives the exit status, or -1 when it did not exit normally.
  int Wait();
  // Writes to its standard input, kept open; for a program started with keep_input_open.
  void Send(std::string_view text) const;
  // What it printed so far.
  std::string Output() const;
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int input_ = -1;
  std::string folder_;
};

}  // namespace testing_support
