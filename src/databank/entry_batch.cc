#include "databank/entry_batch.h"

#include <optional>
#include <unordered_map>

#include "base/text.h"
#include "databank/line_format.h"
#include "databank/whole_rewrite.h"

namespace databank {
namespace {

// The lines of a databank's bytes, split at CR, LF or CR LF as its readers split them.
std::vector<std::string> LinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > start) lines.emplace_back(bytes.substr(start, end - start));
    start = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

// A key as lines are compared: trimmed, ASCII letters upper-cased.
std::string Folded(std::string_view key) { return text::Upper(text::Trim(key)); }

}  // namespace

void EntryBatch::Set(std::string_view key, std::string_view value) {
  changes_.push_back({false, OneLine(key), OneLine(value)});
}

void EntryBatch::RemoveStartingWith(std::string_view prefix) {
  changes_.push_back({true, Folded(prefix), {}});
}

std::string EntryBatch::Applied(std::string_view current) const {
  // Each line, or nothing once removed; and where each key's lines are, the first first.
  std::vector<std::optional<std::string>> lines;
  for (std::string& line : LinesOf(current)) lines.emplace_back(std::move(line));
  std::unordered_map<std::string, std::vector<size_t>> entries;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i]->find('=') != std::string::npos) {
      entries[Folded(KeyOfLine(*lines[i]))].push_back(i);
    }
  }
  for (const Change& change : changes_) {
    if (change.remove_prefix) {
      for (auto it = entries.begin(); it != entries.end();) {
        if (!it->first.starts_with(change.key)) {
          ++it;
          continue;
        }
        for (size_t i : it->second) lines[i].reset();
        it = entries.erase(it);
      }
      continue;
    }
    std::string_view key = text::Trim(change.key);
    std::string_view value = text::Trim(change.value);
    if (key.empty() || key.find('=') != std::string_view::npos) continue;  // no entry of its own
    std::string folded = Folded(key);
    auto found = entries.find(folded);
    if (value.empty()) {
      if (found == entries.end()) continue;
      for (size_t i : found->second) lines[i].reset();
      entries.erase(found);
      continue;
    }
    std::string line = std::string(key) + "=" + std::string(value);
    if (found != entries.end()) {
      lines[found->second.front()] = std::move(line);
    } else {
      entries[folded].push_back(lines.size());
      lines.emplace_back(std::move(line));
    }
  }
  std::string bytes;
  bytes.reserve(current.size());
  for (const std::optional<std::string>& line : lines) {
    if (line) bytes.append(*line).append("\r\n");
  }
  return bytes;
}

void Apply(Store& db, std::string_view name, const EntryBatch& batch) {
  if (batch.empty()) return;
  RewriteWhole(db, name, [&](std::string_view current) { return batch.Applied(current); });
}

}  // namespace databank
