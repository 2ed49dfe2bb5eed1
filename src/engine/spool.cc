/*
 * Passes messages between nodes as files: FormatMessage and ParseMessage turn a message into text
 * and back, and Spool moves those texts through per-node folders. Join comes first, since a node
 * without its folders is unknown to Send. A receiver lists names with Waiting, takes one with
 * Read, and gets it again until it calls Remove. Beat and Leave keep or drop the file whose
 * modification time Alive judges.
 */
#include "engine/spool.h"

#include <cstdio>

#include "platform/process_info.h"

namespace engine {
namespace {

constexpr const char* kMagic = "ORV-SPOOL 1";

// The name becomes one path component under the spool folder, so separators, colons and the two
// dot names are out.
bool ValidNodeName(const std::string& node) {
  if (node.empty() || node.size() > 64) return false;
  for (char c : node) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return node != "." && node != "..";
}

}  // namespace

// Nothing is escaped: a line break in a kind or header value would end that line for ParseMessage.
std::string FormatMessage(const SpoolMessage& message) {
  std::string bytes =
      std::string(kMagic) + "\nKind: " + message.kind + "\nFrom: " + message.from + "\n";
  for (const auto& [name, value] : message.headers) bytes += name + ": " + value + "\n";
  return bytes + "\n" + message.body;
}

std::optional<SpoolMessage> ParseMessage(const std::string& bytes) {
  size_t end = bytes.find("\n\n");
  if (end == std::string::npos || bytes.rfind(kMagic, 0) != 0) return std::nullopt;
  SpoolMessage message;
  size_t pos = bytes.find('\n') + 1;
  // The last header's line break sits at end, so the loop stops once pos is end + 1. With
  // "ORV-SPOOL 1\nKind: text\nFrom: a\n\nhi", end is 30, pos goes 12, 23, 31, and the body starts
  // at 32.
  while (pos < end + 1) {
    size_t line_end = bytes.find('\n', pos);
    std::string line = bytes.substr(pos, line_end - pos);
    size_t colon = line.find(": ");
    if (colon == std::string::npos) return std::nullopt;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 2);
    if (name == "Kind") {
      message.kind = value;
    } else if (name == "From") {
      message.from = value;
    } else {
      message.headers[name] = value;
    }
    pos = line_end + 1;
  }
  if (message.kind.empty() || !ValidNodeName(message.from)) return std::nullopt;
  message.body = bytes.substr(end + 2);
  return message;
}

Spool::Spool(platform::Os& os, std::string folder, std::string node)
    : os_(os), folder_(std::move(folder)), node_(std::move(node)) {}

std::string Spool::NodeFolder(const std::string& node) const { return folder_ + "\\" + node; }

void Spool::Join() {
  os_.CreateFolders(NodeFolder(node_) + "\\tmp");
  // Made last because Knows looks for it: a known node already has the tmp folder that Send writes
  // into.
  os_.CreateFolders(NodeFolder(node_) + "\\new");
}

bool Spool::Knows(const std::string& node) {
  if (!ValidNodeName(node)) return false;
  std::optional<platform::FileInfo> info = os_.Stat(NodeFolder(node) + "\\new");
  return info && info->is_folder;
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
  // Zero padding makes text order match time order; the process id and counter separate names
  // drawn at the same instant.
  std::snprintf(name, sizeof name, "%020lld.%08d.%012llu",
                static_cast<long long>(platform::WallClockNanoseconds()), platform::ProcessId(),
                static_cast<unsigned long long>(++counter_));
  return name;
}

bool Spool::Send(const std::string& to, SpoolMessage message) {
  if (!Knows(to)) return false;
  // Overwrites whatever sender the caller filled in.
  message.from = node_;
  std::string name = UniqueName();
  std::string temporary = NodeFolder(to) + "\\tmp\\" + name;
  {
    platform::File file = os_.CreateNew(temporary);
    os_.Append(file, FormatMessage(message));
    os_.Close(file);
  }
  os_.Rename(temporary, NodeFolder(to) + "\\new\\" + name);
  return true;
}

std::vector<std::string> Spool::Waiting() { return os_.ListFolder(NodeFolder(node_) + "\\new"); }

std::optional<SpoolMessage> Spool::Read(const std::string& name, std::string& problem) {
  std::string path = NodeFolder(node_) + "\\new\\" + name;
  std::optional<platform::FileInfo> info = os_.Stat(path);
  if (!info || info->is_folder) {
    problem = "not a file";
    return std::nullopt;
  }
  // Checked before ReadAll, so an oversized file is never loaded; headers count towards the size.
  if (info->size > kMaxMessageBytes) {
    problem = "too big (" + std::to_string(info->size) + " bytes)";
    return std::nullopt;
  }
  std::optional<SpoolMessage> message = ParseMessage(os_.ReadAll(path));
  if (!message) problem = "malformed";
  return message;
}

void Spool::Remove(const std::string& name) { os_.Remove(NodeFolder(node_) + "\\new\\" + name); }

void Spool::Beat() {
  // Rewritten in place: the file never goes away while the engine lives, only its time moves.
  std::string heartbeat = NodeFolder(node_) + "\\alive";
  if (!os_.Exists(heartbeat)) {
    platform::File created = os_.CreateNew(heartbeat);
    os_.Close(created);
  }
  platform::File file = os_.OpenUpdate(heartbeat);
  char pid[16];
  // Fixed width, so a new id fully covers the old one: 4321 is written as 0000004321.
  std::snprintf(pid, sizeof pid, "%010d", platform::ProcessId());
  os_.WriteAt(file, 0, pid);
  os_.Close(file);
}

// Alive turns false at once instead of after fresh_ns, while Knows stays true and messages can
// still be delivered.
void Spool::Leave() {
  std::string heartbeat = NodeFolder(node_) + "\\alive";
  if (os_.Exists(heartbeat)) os_.Remove(heartbeat);
}

bool Spool::Alive(const std::string& node, int64_t now_ns, int64_t fresh_ns) {
  std::optional<platform::FileInfo> info = os_.Stat(NodeFolder(node) + "\\alive");
  return info && now_ns - info->modified_ns <= fresh_ns;
}

}  // namespace engine
