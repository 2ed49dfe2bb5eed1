#include "engine/transport/spool.h"

#include <cstdio>
#include <cstdlib>

#include "engine/transport/message_format.h"
#include "platform/process_info.h"
#include "platform/process_liveness.h"

namespace engine {
namespace {

// A unique name: "<20 digits>.<8 digits>.<12 digits>".
constexpr size_t kUniqueNameSize = 42;

// Runs the step that moves a finished temporary file on; when it fails the file is removed, so
// that no failure (a full disk, a receiver gone) leaves one behind.
template <class Move>
void PassOn(platform::PrivateFiles& files, const std::string& temporary, Move move) {
  try {
    move();
  } catch (const std::exception&) {
    try {
      files.RemoveFile(temporary);
    } catch (const std::exception&) {
      // The move's error is the one worth reporting.
    }
    throw;
  }
}

}  // namespace

Spool::Spool(platform::Os& os, std::string folder, std::string node, int64_t largest_message)
    : os_(os),
      folder_(std::move(folder)),
      files_(os_.private_files()),
      root_(os_.HostPath(folder_)),
      node_(std::move(node)),
      largest_message_(largest_message) {}

std::optional<std::string> Spool::NodeFolder(const std::string& node) {
  if (!ValidNodeName(node)) return std::nullopt;
  std::string stored = os_.StoredName(folder_ + "\\" + node);
  if (stored.empty() || !files_.IsRealFolder(root_ + "/" + stored)) return std::nullopt;
  return root_ + "/" + stored;
}

void Spool::Join() {
  for (const char* folder : {"", "/tmp", "/new", "/dead"}) {
    files_.MakePrivateFolder(OwnFolder() + folder);
  }
}

bool Spool::Knows(const std::string& node) {
  std::optional<std::string> folder = NodeFolder(node);
  return folder && files_.IsRealFolder(*folder + "/new");
}

std::vector<std::string> Spool::Nodes() {
  std::vector<std::string> nodes;
  for (const std::string& name : os_.ListFolder(folder_)) {
    if (Knows(name)) nodes.push_back(name);
  }
  return nodes;
}

std::string Spool::UniqueName() {
  char name[96];
  std::snprintf(name, sizeof name, "%020lld.%08d.%012llu",
                static_cast<long long>(os_.WallNanoseconds()), platform::ProcessId(),
                static_cast<unsigned long long>(++counter_));
  return name;
}

bool Spool::Send(const std::string& to, SpoolMessage message) {
  std::optional<std::string> target = NodeFolder(to);
  if (!target || !files_.IsRealFolder(*target + "/new")) return false;
  message.from = node_;
  std::string head = FormatHead(message);
  // The receiver would set aside whatever is larger than it reads, however often it came.
  int64_t bytes = static_cast<int64_t>(head.size() + message.body.size());
  if (bytes > largest_message_) {
    throw MessageTooBig(std::to_string(bytes) + " bytes is more than the spool takes (" +
                        std::to_string(largest_message_) + ")");
  }
  std::string name = UniqueName() + "." + node_;
  std::string temporary = OwnFolder() + "/tmp/" + name;
  files_.WriteNewFile(temporary, {head, message.body});
  PassOn(files_, temporary, [&] { files_.MoveIntoFolder(temporary, *target + "/new", name); });
  return true;
}

std::vector<std::string> Spool::Waiting() {
  return os_.ListFolder(folder_ + "\\" + node_ + "\\new");
}

std::string Spool::SenderOf(const std::string& name) const {
  return name.size() > kUniqueNameSize + 1 && name[kUniqueNameSize] == '.'
             ? name.substr(kUniqueNameSize + 1)
             : std::string{};
}

std::optional<SpoolMessage> Spool::Read(const std::string& name, std::string& problem) {
  platform::CappedRead read =
      files_.ReadRegularFile(OwnFolder() + "/new/" + name, kMaxMessageBytes);
  if (!read.bytes) {
    problem = read.problem;
    return std::nullopt;
  }
  std::optional<SpoolMessage> message = ParseMessage(std::move(*read.bytes), problem);
  if (!message) return std::nullopt;
  message->id = "spool/" + name;
  return message;
}

void Spool::Remove(const std::string& name) { files_.RemoveFile(OwnFolder() + "/new/" + name); }

void Spool::SetAside(const std::string& name) {
  std::string waiting = OwnFolder() + "/new/" + name;
  try {
    files_.MoveIntoFolder(waiting, OwnFolder() + "/dead", name);
  } catch (const platform::FileError& e) {
    // One of that name was set aside before (names come from outside): keep both.
    if (e.code() != std::errc::file_exists) throw;
    files_.MoveIntoFolder(waiting, OwnFolder() + "/dead", name + "." + UniqueName());
  }
}

void Spool::Beat() {
  // A new file takes the place of the old one, so the heartbeat never goes away while the engine
  // lives, and whatever was planted under its name is replaced, never written through.
  char pid[16];
  std::snprintf(pid, sizeof pid, "%010d", platform::ProcessId());
  std::string temporary = OwnFolder() + "/tmp/alive." + UniqueName();
  files_.WriteNewFile(temporary, std::string(pid) + "\n" + os_.prefix().root() + "\n");
  PassOn(files_, temporary, [&] { files_.ReplaceWith(temporary, OwnFolder() + "/alive"); });
}

void Spool::Leave() { files_.RemoveFile(OwnFolder() + "/alive"); }

std::optional<Heartbeat> Spool::LiveHeartbeat(const std::string& node, int64_t now_ns,
                                              int64_t fresh_ns) {
  std::optional<std::string> folder = NodeFolder(node);
  if (!folder) return std::nullopt;
  platform::CappedRead read = files_.ReadRegularFile(*folder + "/alive", 4096);
  if (!read.bytes || now_ns - read.modified_ns > fresh_ns) return std::nullopt;
  Heartbeat heartbeat;
  heartbeat.pid = std::atoi(read.bytes->substr(0, 10).c_str());
  size_t line_end = read.bytes->find('\n', 11);
  if (line_end != std::string::npos) heartbeat.prefix = read.bytes->substr(11, line_end - 11);
  if (!platform::ProcessRuns(heartbeat.pid)) return std::nullopt;
  return heartbeat;
}

}  // namespace engine
