// The programs that the engine starts (the responders that "Open: Nimbo" asks for, and any other
// registered program) are its own: its children, which it reaps when they end and ends when it
// stops, and which the kernel asks to end should the engine die without stopping, so that no
// responder outlives the engine that started it. What they leave behind the engine adopts. It
// writes down which process is which program in C:\ORV\Engine\Started programs.dat (the process id
// as the key, the application as the value) for the tools that tell what runs on the computer.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "platform/os.h"

namespace engine {

struct Engine;

inline constexpr const char* kStartedPrograms = "C:\\ORV\\Engine\\Started programs.dat";
// How long the started programs have to end by themselves when the engine stops.
inline constexpr std::chrono::seconds kProgramsGrace{3};

// The programs this engine started that still run, by process id, with their applications.
struct StartedProgramsState {
  std::map<int, std::string> running;
};

// Starts the registered application as RunApplication does, and keeps the processes it became;
// false when it could not be started. One that a process this engine started for it still runs
// is not started again.
bool StartRegisteredProgram(Engine& engine, const std::string& app, int window_state);
// The programs of an engine that ended without stopping (killed, or the host went down): the ones
// that no longer run may have been killed with it before they could mark themselves not running,
// as a service manager does with what remains of a service; the registry says so for them, or
// "Open:" would never start them again. Called as the engine starts, before it starts anything.
void SettleProgramsOfAnEndedEngine(Engine& engine);
// Reaps the programs that have ended.
void ReapEndedPrograms(Engine& engine);
// Ends every program the engine started, and whatever they left behind. A program that had to
// be killed could not mark itself not running in the registry, so the engine does.
void EndStartedPrograms(Engine& engine);
// The programs that the engine with this process id started and that still run, by process id.
// Only processes that are that engine's children count, so a record that outlived its engine
// names nobody.
std::map<int, std::string> ProgramsOfEngine(platform::Os& os, int engine_pid);

}  // namespace engine
