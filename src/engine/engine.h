// The engine of one computer: it plays the message engine (carrying texts between computers and
// routing what arrives), the search service, the transfer service and the cluster's membership.
// One round of Step does a little of each; the orv engine command runs rounds until stopped.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/applied_ids.h"
#include "engine/carrying_id.h"
#include "engine/delivery.h"
#include "engine/membership.h"
#include "engine/post_office.h"
#include "engine/started_programs.h"
#include "engine/transfer_service.h"
#include "engine/transport/transport.h"
#include "node/computer.h"
#include "platform/clock.h"
#include "platform/folder_watch.h"

namespace engine {

// Each service's state is declared beside the service; the engine holds one of each and what is
// its own: the computer, the transport, when it started, the ids it carries and applies messages
// under, and what its status and log tell of it as a whole.
struct Engine {
  Engine(node::Computer& pc_in, Transport& transport_in)
      : pc(pc_in),
        transport(transport_in),
        started(pc_in.os.Now()),
        carrying(pc.os, pc.os.ProgramFolder() + "\\Carrying id"),
        applied(pc.os, pc.os.ProgramFolder() + "\\Applied message ids") {}

  node::Computer& pc;
  Transport& transport;
  platform::Moment started;
  CarryingId carrying;
  // The messages received and applied, so that none is applied twice.
  AppliedIds applied;
  PostOfficeState post_office;
  DeliveryState delivery;
  MembershipState membership;
  TransferState transfers;
  StartedProgramsState started_programs;
  // Messages and post-office entries set aside as dead since the start.
  int messages_set_aside = 0;
  // Whether the transport reaches its servers, as last told in the log and the connection note.
  std::string connection;
};

// The name the engine is registered under on every node. It carries texts and reads none: a text
// for it has no inbox.
inline constexpr const char* kEngineApplication = "Engine";

// How often a message whose handling fails is tried before it is set aside as dead.
inline constexpr int kAttemptsBeforeSettingAside = 5;

// Gives whether anything was done, so that an idle engine can rest.
bool Step(Engine& engine);
// The folders whose change brings an idle engine work: the post office's queue, the arrivals of
// the transport and the ZELK folder. One whose place cannot be told now is left out.
std::vector<platform::WatchedFolder> WorkSources(Engine& engine);
// The longest rest of an idle engine: it catches what cannot be watched (the transport's arrivals
// are, through its folder or its descriptor).
std::chrono::milliseconds LongestRest(const Engine& engine);
// Takes the node out of the cluster's living nodes, and ends the programs the engine started.
void Leave(Engine& engine);

// A record in the engine's use log, Engine_use.log in its program folder.
void LogEngine(Engine& engine, const std::string& message);
// A key of C:\Pathbook.
std::string Pathbook(Engine& engine, const std::string& key);

}  // namespace engine
