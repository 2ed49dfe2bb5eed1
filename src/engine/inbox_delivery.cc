#include "engine/inbox_delivery.h"

#include <cstdlib>

#include "interface_files/interface_paths.h"
#include "interface_files/queue.h"

namespace engine {
namespace {

// An entry as the queue's readers see it, whatever line ends it was read back with.
std::string WithoutLineEnds(const std::string& bytes) {
  std::string flat;
  flat.reserve(bytes.size());
  for (char c : bytes) {
    if (c != '\r' && c != '\n') flat += c;
  }
  return flat;
}

int CountEntries(const std::string& queue) {
  int entries = 0;
  for (size_t at = queue.find("---"); at != std::string::npos; at = queue.find("---", at + 3)) {
    if (at == 0 || queue[at - 1] == '\r' || queue[at - 1] == '\n') ++entries;
  }
  return entries;
}

std::string ReadIfThere(platform::Os& os, const std::string& path) {
  try {
    return os.IsFile(path) ? os.ReadAll(path) : std::string{};
  } catch (const platform::FileError&) {
    return {};  // taken away meanwhile: nothing there
  }
}

// Whether the entry kept beside the inbox got into it: it is in the inbox still, or among what
// was taken off the inbox since it was kept.
bool EntryGotIn(platform::Os& os, const std::string& inbox, const std::string& id) {
  // Not while an application takes an entry: between moving the inbox aside and noting what it
  // took, the entry is in neither place.
  platform::FolderLock turn = os.LockFolderOf(inbox, platform::LockKind::kShared);
  std::string kept = ReadIfThere(os, inbox + std::string(interface_files::kTakenEntriesSuffix));
  size_t id_end = kept.find('\n');
  size_t size_end = id_end == std::string::npos ? id_end : kept.find('\n', id_end + 1);
  if (size_end == std::string::npos || kept.substr(0, id_end) != id) return false;
  size_t size = std::strtoull(kept.c_str() + id_end + 1, nullptr, 10);
  std::string entry = WithoutLineEnds(kept.substr(size_end + 1, size));
  if (entry.empty()) return false;
  std::string taken = WithoutLineEnds(kept.substr(size_end + 1 + size));
  return taken.find(entry) != std::string::npos ||
         WithoutLineEnds(ReadIfThere(os, inbox)).find(entry) != std::string::npos;
}

}  // namespace

bool InboxHasRoom(platform::Os& os, const std::string& inbox, int64_t entry_bytes) {
  std::optional<platform::FileInfo> info = os.Stat(inbox);
  if (!info || info->size == 0) return true;
  if (info->size + entry_bytes > kInboxBytesHeld) return false;
  return CountEntries(ReadIfThere(os, inbox)) < kInboxEntriesHeld;
}

void AppendToInbox(Engine& engine, const std::string& inbox_name, const std::string& text,
                   const std::string& id) {
  interface_files::Files& files = engine.pc.files;
  platform::Os& os = engine.pc.os;
  std::string inbox = interface_files::ResolveInterfacePath(files, inbox_name);
  std::string entry = interface_files::FormatEntry(files, text);
  if (!InboxHasRoom(os, inbox, static_cast<int64_t>(entry.size()))) {
    engine.delivery.full_inboxes.insert(os.HostPath(inbox));
    throw InboxFull("the inbox " + inbox + " holds " + std::to_string(kInboxEntriesHeld) +
                    " entries or " + std::to_string(kInboxBytesHeld >> 20) + " MiB already");
  }
  if (id.empty() || inbox.find_first_of("\t\r\n") != std::string::npos) {
    interface_files::AppendEntry(files, inbox, entry);
    return;
  }
  std::string kept = inbox + std::string(interface_files::kTakenEntriesSuffix);
  os.ReplaceFile(kept, id + "\n" + std::to_string(entry.size()) + "\n" + entry);
  engine.applied.Begin(id, inbox);
  try {
    interface_files::AppendEntry(files, inbox, entry);
  } catch (const std::exception&) {
    // The append failed whole (it is one write): the message is tried again later.
    engine.applied.Drop(id);
    throw;
  }
  engine.applied.Record(id);
  os.Remove(kept);
}

void SettleInterruptedAppends(Engine& engine) {
  platform::Os& os = engine.pc.os;
  // A copy: settling changes the list.
  auto interrupted = engine.applied.Interrupted();
  for (const auto& [id, inbox] : interrupted) {
    bool got_in = EntryGotIn(os, inbox, id);
    if (got_in) {
      engine.applied.Record(id);
    } else {
      engine.applied.Drop(id);
    }
    LogEngine(engine, "The append of message [" + id + "] to [" + inbox + "] was cut off by a " +
                          (got_in ? "stop after it got in: the message is settled"
                                  : "stop before it got in: the message is delivered again"));
    std::string kept = inbox + std::string(interface_files::kTakenEntriesSuffix);
    if (os.IsFile(kept)) os.Remove(kept);
  }
}

}  // namespace engine
