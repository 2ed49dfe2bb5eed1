/*
 * Keeps a set of entries for each application in the STATUS databank, under keys made of the
 * application's name and a suffix, and answers questions from them. Read and Write find the
 * databank through Databank, which calls LocateStatusDatabank while the path is empty; that
 * function in turn calls IsInstalled and MakeSureRunning here, so the two sides depend on each
 * other. A program counts as installed by its "path" entry and as running by its "running" entry,
 * not by a look at processes.
 */
#include "status/registry.h"

#include <cmath>
#include <limits>

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/caches.h"
#include "databank/entries.h"
#include "databank/log_record.h"
#include "status/status_databank.h"

namespace status {
namespace {

std::string Key(std::string_view app, std::string_view suffix) {
  return std::string(app) + " " + std::string(suffix);
}

// Every read and write of the registry goes to the STATUS databank, located on first use.
const std::string& Databank(Status& status) {
  // LocateStatusDatabank sets status.path before it asks the registry anything, so its own reads
  // find the path here and do not start locating again.
  if (status.path.empty()) LocateStatusDatabank(status);
  return status.path;
}

std::string Read(Status& status, const std::string& key) {
  return databank::Query(status.db, Databank(status), key);
}

void Write(Status& status, const std::string& key, std::string_view value) {
  databank::Set(status.db, Databank(status), key, value);
}

const char* Word(bool value) { return value ? "True" : "False"; }

// Outer blanks and letter case do not matter, so " yes " counts; an empty value or "True" does
// not.
bool IsYes(std::string_view value) { return text::Upper(text::Trim(value)) == "YES"; }

}  // namespace

// Writes the entries, then reads "running" back and accepts the registration only if it says yes.
// After ten failed attempts, with nine pauses of 100 ms between them, it logs that it gave up and
// returns normally.
void RegisterApplication(Status& status, std::string_view app) {
  std::string program = status.os.ProgramFolder() + "\\" + status.os.ProgramFileName() + ".EXE";
  for (int attempt = 1;; ++attempt) {
    std::string answer;
    try {
      // Taken anew for each attempt, so the stored date and time are those of the attempt that
      // succeeded.
      platform::Moment now = status.os.Now();
      Write(status, Key(app, "running"), "Yes");
      Write(status, Key(app, "last login date"), databank::DateText(now));
      Write(status, Key(app, "last login time"), databank::TimeText(now));
      Write(status, Key(app, "path"), program);
      LogStatus(status, "Registered application [" + std::string(app) + "] at [" + program + "]");
      answer = Read(status, Key(app, "running"));
      if (IsYes(answer)) return;
    } catch (const platform::FileError& e) {
      answer = e.what();  // a registry that cannot be written is retried like a failed read-back
    }
    LogStatus(status, "Registration was unsuccesfull [" + answer + "]. Retrying...");
    if (attempt == kRegisterAttempts) {
      LogStatus(status, "Registration of [" + std::string(app) + "] given up after " +
                            std::to_string(kRegisterAttempts) + " attempts.");
      return;
    }
    status.os.clock().Sleep(kRegisterPause);
  }
}

// Only "running" changes; the path stays, so the application still counts as installed. A
// FileError from the write is not caught here, unlike in RegisterApplication.
void UnregisterApplication(Status& status, std::string_view app) {
  Write(status, Key(app, "running"), "No");
  LogStatus(status, "Unregistered application [" + std::string(app) + "]");
}

// The name shares its keys with the fixed entries: a name of "path" or "running" would overwrite
// what IsInstalled and IsRunning read.
void RegisterAdditionalInfo(Status& status, std::string_view app, std::string_view name,
                            std::string_view value) {
  Write(status, Key(app, name), value);
  LogStatus(status, "Registered additional information (" + std::string(name) + ") for [" +
                        std::string(app) + "]: [" + std::string(value) + "]");
}

std::string RetrieveAdditionalInfo(Status& status, std::string_view app, std::string_view name) {
  std::string value = Read(status, Key(app, name));
  LogStatus(status, "Retrieved additional information (" + std::string(name) + ") for [" +
                        std::string(app) + "]: [" + value + "]");
  return value;
}

std::string RetrieveLocalID(Status& status) {
  std::string id = Read(status, "Local ID");
  LogStatus(status, "Retrieved local ID as [" + id + "]");
  return id;
}

int32_t RetrievePulse(Status& status) {
  double pulse = text::LeadingDecimal(Read(status, "Pulse"));
  if (pulse == 0) {
    Write(status, "Pulse", "1000");
    pulse = 1000;
  }
  LogStatus(status, "Retrieved ORV Pulse as [" + text::NumberText(pulse) + "]");
  // Halves go to the even neighbour; values beyond the 32-bit range stop at its ends.
  double rounded = std::nearbyint(pulse);
  // The ends are tested before the cast, because converting a double outside the int32_t range is
  // undefined. A stored 3000000000 gives 2147483647.
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

bool IsInstalled(Status& status, std::string_view app) {
  // Only the entry is examined; whether the program file is really at that path is not checked.
  bool installed = !text::Trim(Read(status, Key(app, "path"))).empty();
  LogStatus(status,
            "Determined if [" + std::string(app) + "] is installed as [" + Word(installed) + "]");
  return installed;
}

bool IsRunning(Status& status, std::string_view app) {
  bool running = IsYes(Read(status, Key(app, "running")));
  LogStatus(status,
            "Determined if [" + std::string(app) + "] is running as [" + Word(running) + "]");
  return running;
}

// True means that StartProgram raised no FileError; whether the program has registered itself is
// for IsRunning to tell.
bool RunApplication(Status& status, std::string_view app, int window_state) {
  std::string path = Read(status, Key(app, "path"));
  std::string record = "application [" + std::string(app) + "] (path is [" + path + "])";
  try {
    status.os.StartProgram(path, window_state);
  } catch (const platform::FileError& e) {
    LogStatus(status, "Could not run " + record + ": " + e.what());
    return false;
  }
  LogStatus(status, "Running " + record + " in state [" + std::to_string(window_state) + "]");
  return true;
}

void MakeSureRunning(Status& status, std::string_view app, int window_state) {
  LogStatus(status, "Supposed to make sure [" + std::string(app) + "] is running...");
  if (!IsInstalled(status, app)) {
    LogStatus(status, " App not installed");
    return;
  }
  if (IsRunning(status, app)) {
    LogStatus(status, " App now running!");
    return;
  }
  LogStatus(status, " App found not to be running");
  if (!RunApplication(status, app, window_state)) return;
  if (IsRunning(status, app)) {
    LogStatus(status, " App now running!");
    return;
  }
  LogStatus(status, " App not yet running, waiting...");
  double started = status.os.Now().SecondsSinceMidnight();
  for (;;) {
    // The reference is a whole second, so a round lasts between about half a second and one and a
    // half: from 100.4 it ends at 101, from 100.6 at 102. The absolute difference also ends the
    // round when the seconds fall back to zero at midnight.
    double reference = std::round(status.os.Now().SecondsSinceMidnight());
    // The started program writes this entry itself, so the cached value has to go, or IsRunning
    // below could keep giving the old answer.
    databank::Uncache(status.db, Key(app, "running"));
    double now;
    do {
      status.os.desktop().ProcessPendingEvents();
      status.os.clock().Sleep(std::chrono::milliseconds(10));
      now = status.os.Now().SecondsSinceMidnight();
    } while (std::fabs(now - reference) < 1);
    // The registry is asked before the time limit is tested, so a program that registered during
    // the last round still counts as running.
    if (IsRunning(status, app)) break;
    if (platform::SecondsBetween(started, now) > kStartWaitLimit.count()) {
      LogStatus(status, " App did not start within " + std::to_string(kStartWaitLimit.count()) +
                            " seconds");
      return;
    }
  }
  LogStatus(status, " App now running!");
}

std::string GetRunPath(Status& status, std::string_view app) {
  std::string value = Read(status, Key(app, "path"));
  LogStatus(status,
            "Application [" + std::string(app) + "]'s run path determined to be [" + value + "]");
  return value;
}

// RegisterApplication writes this entry and UnregisterApplication leaves it, so it also tells the
// date for a program that has since stopped.
std::string GetRunDate(Status& status, std::string_view app) {
  std::string value = Read(status, Key(app, "last login date"));
  LogStatus(status,
            "Application [" + std::string(app) + "]'s run date determined to be [" + value + "]");
  return value;
}

std::string GetRunTime(Status& status, std::string_view app) {
  std::string value = Read(status, Key(app, "last login time"));
  LogStatus(status,
            "Application [" + std::string(app) + "]'s run time determined to be [" + value + "]");
  return value;
}

}  // namespace status
