// The application registry in the STATUS databank: which programs of this computer are installed
// and running, their properties, and the values of the computer as a whole (its Local ID and the
// network pulse). Every operation locates the STATUS databank first if nobody has yet.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "status/status.h"

namespace status {

inline constexpr int kRegisterAttempts = 10;
inline constexpr std::chrono::milliseconds kRegisterPause{100};
// How long MakeSureRunning waits for a started program to register itself.
inline constexpr std::chrono::seconds kStartWaitLimit{120};

void RegisterApplication(Status& status, std::string_view app);
void UnregisterApplication(Status& status, std::string_view app);
void RegisterAdditionalInfo(Status& status, std::string_view app, std::string_view name,
                            std::string_view value);
std::string RetrieveAdditionalInfo(Status& status, std::string_view app, std::string_view name);
std::string RetrieveLocalID(Status& status);
// The network pulse in milliseconds; a missing, zero or unreadable "Pulse" is stored as 1000.
int32_t RetrievePulse(Status& status);
bool IsInstalled(Status& status, std::string_view app);
bool IsRunning(Status& status, std::string_view app);
// Starts the program registered under "<app> path"; false (and a log record) when it cannot.
bool RunApplication(Status& status, std::string_view app, int window_state);
// Starts the application unless it runs, then waits (letting window events run) until it has
// registered itself as running, for kStartWaitLimit at the most.
void MakeSureRunning(Status& status, std::string_view app, int window_state);
std::string GetRunPath(Status& status, std::string_view app);
std::string GetRunDate(Status& status, std::string_view app);
std::string GetRunTime(Status& status, std::string_view app);

}  // namespace status
