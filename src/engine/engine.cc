#include "engine/engine.h"

#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/delivery.h"
#include "engine/membership.h"
#include "engine/post_office.h"
#include "engine/transfer_service.h"
#include "interface_files/use_log.h"
#include "platform/process_info.h"

namespace engine {
namespace {

// A failure of one part is logged; the others, and the next round, go on.
template <class Part>
bool Guarded(Engine& engine, const char* part, Part run) {
  try {
    return run();
  } catch (const std::system_error& e) {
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

bool Step(Engine& engine) {
  bool busy = false;
  busy |= Guarded(engine, "Post office", [&] { return CarryPostOffice(engine); });
  busy |= Guarded(engine, "Spool", [&] { return ReceiveSpool(engine); });
  busy |= Guarded(engine, "ZELK", [&] { return WatchZelk(engine); });
  busy |= Guarded(engine, "Downloads",
                  [&] { return KeepDownloadsMoving(engine, platform::WallClockNanoseconds()); });
  Guarded(engine, "Membership", [&] { return KeepMembership(engine); });
  return busy;
}

void Leave(Engine& engine) {
  Guarded(engine, "Leaving", [&] {
    engine.transport.Leave();
    return true;
  });
  LogEngine(engine, "Left the cluster");
}

}  // namespace engine
