// The engine of one computer: it plays the message engine (carrying texts between computers and
// routing what arrives), the search service, the transfer service and the cluster's membership.
// One round of Step does a little of each; the orv engine command runs rounds until stopped.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/file_chunks.h"
#include "engine/sender_turns.h"
#include "engine/applied_ids.h"
#include "engine/carrying_id.h"
#include "engine/transport/transport.h"
#include "node/computer.h"
#include "platform/clock.h"
#include "platform/folder_watch.h"

namespace engine {

// The uploads of this node under way, by transfer number, so that a program's cancel of one is
// carried out.
struct Uploads {
  std::set<std::string> under_way;
  bool taken_up = false;  // whether the ones an earlier run left unfinished are among them
};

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
  int64_t last_membership_ns = 0;
  // When this engine last failed to renew its heartbeat: while the transport fails over, the
  // other nodes fail to renew theirs too, and a missing heartbeat proves nothing.
  int64_t beat_failed_ns = 0;
  // When each node's heartbeat was last seen.
  std::map<std::string, int64_t> last_alive_ns;
  // Messages whose handling failed, by name, with the number of tries so far; they are tried
  // again in later rounds and set aside after kAttemptsBeforeSettingAside.
  std::map<std::string, int> failed_spool_messages;
  // Messages that could be neither removed nor set aside: passed over until the next start.
  std::set<std::string> passed_over;
  // Failed tries of the post office's top entry.
  int failed_post_office_tries = 0;
  // The nodes whose texts wait in a queue beside the post office (their quota was full), once
  // that folder has been looked at.
  std::optional<std::set<std::string>> waiting_for;
  CarryingId carrying;
  // The messages received and applied, so that none is applied twice.
  AppliedIds applied;
  SenderTurns turns;
  // The host paths of the inboxes that were too full for the last texts: their change (the
  // application took an entry) brings the engine work.
  std::set<std::string> full_inboxes;
  // Messages and post-office entries set aside as dead since the start.
  int messages_set_aside = 0;
  Downloads downloads;
  // The files this node serves, by asking node and transfer number.
  std::map<std::string, SentChecksum> sent_checksums;
  Uploads uploads;
  // The programs this engine started that still run, by process id, with their applications.
  std::map<int, std::string> started_programs;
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
