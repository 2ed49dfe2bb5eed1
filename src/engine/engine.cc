#include "engine/engine.h"

#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/connection_note.h"
#include "engine/delivery.h"
#include "engine/membership.h"
#include "engine/post_office.h"
#include "engine/remote_files.h"
#include "engine/started_programs.h"
#include "engine/transfer_service.h"
#include "interface_files/use_log.h"
#include "messaging/console.h"

namespace engine {
namespace {

// A failure of one part is logged; the others, and the next round, go on.
template <class Part>
bool Guarded(Engine& engine, const char* part, Part run) {
  try {
    return run();
  } catch (const TransportUnavailable& e) {
    // While the servers are away, the connection's line has said so once; each part that fails
    // for it every round says nothing more.
    if (!engine.connection.starts_with("not connected")) {
      LogEngine(engine, std::string(part) + ": " + e.what());
    }
    return false;
  } catch (const std::system_error& e) {
    LogEngine(engine, std::string(part) + ": " + e.what());
    return false;
  } catch (const MessageTooBig& e) {
    LogEngine(engine, std::string(part) + ": " + e.what());
    return false;
  }
}

}  // namespace

void LogEngine(Engine& engine, const std::string& message) {
  interface_files::WriteLog(engine.pc.files, "Engine_use.log", message);
}

std::string Pathbook(Engine& engine, const std::string& key) {
  return databank::Query(engine.pc.db, databank::kPathbook, key);
}

namespace {

// A connection lost or found again is told once, as it changes, not at every failed request.
void TellConnectionChanges(Engine& engine) {
  std::string state = engine.transport.ConnectionState();
  if (state == engine.connection) return;
  engine.connection = state;
  NoteConnection(engine.pc.os, state);
  LogEngine(engine, "Message servers: " + state);
}

}  // namespace

bool Step(Engine& engine) {
  TellConnectionChanges(engine);
  bool busy = false;
  busy |= Guarded(engine, "Post office", [&] { return CarryPostOffice(engine); });
  busy |= Guarded(engine, "Spool", [&] { return ReceiveSpool(engine); });
  busy |= Guarded(engine, "ZELK", [&] { return WatchZelk(engine); });
  busy |= Guarded(engine, "Downloads",
                  [&] { return KeepDownloadsMoving(engine, engine.pc.os.WallNanoseconds()); });
  busy |= Guarded(engine, "Uploads", [&] { return EndCancelledUploads(engine); });
  Guarded(engine, "Membership", [&] { return KeepMembership(engine); });
  Guarded(engine, "Programs", [&] {
    ReapEndedPrograms(engine);
    return false;
  });
  return busy;
}

std::vector<platform::WatchedFolder> WorkSources(Engine& engine) {
  std::vector<platform::WatchedFolder> sources;
  if (std::optional<std::string> arrivals = engine.transport.ArrivalFolder()) {
    sources.push_back({*arrivals});
  }
  try {
    if (std::string queue = messaging::PostOfficeQueue(engine.pc.io); !queue.empty()) {
      std::string host = engine.pc.os.HostPath(queue);
      size_t slash = host.find_last_of('/');
      sources.push_back({host.substr(0, slash), host.substr(slash + 1)});
    }
    if (std::string zelk = Pathbook(engine, "ZELK_COMM"); !zelk.empty()) {
      sources.push_back({engine.pc.os.HostPath(zelk)});
    }
    for (const std::string& inbox : engine.delivery.full_inboxes) {
      size_t slash = inbox.find_last_of('/');
      sources.push_back({inbox.substr(0, slash), inbox.substr(slash + 1)});
    }
  } catch (const std::system_error&) {
    // The rest's time-out stands in for what is missing; the round logs the failure.
  }
  return sources;
}

std::chrono::milliseconds LongestRest(const Engine&) { return std::chrono::milliseconds(250); }

void Leave(Engine& engine) {
  Guarded(engine, "Leaving", [&] {
    engine.transport.Leave();
    return true;
  });
  LogEngine(engine, "Left the cluster");
  Guarded(engine, "Ending the programs", [&] {
    EndStartedPrograms(engine);
    return true;
  });
}

}  // namespace engine
