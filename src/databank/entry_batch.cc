#include "databank/entry_batch.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "base/text.h"
#include "databank/line_format.h"
#include "databank/whole_rewrite.h"

namespace databank {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// Keys as lines are compared: trimmed (the views are), ASCII letters in either case.
struct KeyHash {
  size_t operator()(std::string_view key) const {
    size_t hash = 14695981039346656037ULL;  // FNV-1a, on the upper-cased bytes
    for (char c : key) {
      hash ^= static_cast<unsigned char>(text::UpperChar(c));
      hash *= 1099511628211ULL;
    }
    return hash;
  }
};
struct KeyEquals {
  bool operator()(std::string_view a, std::string_view b) const {
    return text::EqualsIgnoreCase(a, b);
  }
};

bool StartsWithIgnoringCase(std::string_view key, std::string_view folded_prefix) {
  if (key.size() < folded_prefix.size()) return false;
  for (size_t i = 0; i < folded_prefix.size(); ++i) {
    if (text::UpperChar(key[i]) != folded_prefix[i]) return false;
  }
  return true;
}

// The databank as the batch changes it: its lines (views into the bytes before, or into lines
// the batch made), and each key's first line, with its other lines linked from it.
class Lines {
 public:
  Lines(std::string_view bytes, size_t changes) {
    size_t expected = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + changes;
    text_.reserve(expected);
    next_.reserve(expected);
    first_.reserve(expected);
    // Split at CR, LF or CR LF, as the databank's readers split.
    const char* end = bytes.data() + bytes.size();
    for (const char* p = bytes.data(); p < end;) {
      const char* stop = p;
      while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
      if (stop > p) Add(std::string_view(p, static_cast<size_t>(stop - p)));
      p = stop + (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n' ? 2 : 1);
    }
  }

  void Set(std::string_view key, std::string_view value) {
    auto first = first_.find(key);
    if (value.empty()) {
      if (first == first_.end()) return;
      for (size_t i = first->second; i != kNone; i = next_[i]) text_[i] = {};
      first_.erase(first);
      return;
    }
    made_.push_back(std::string(key) + "=" + std::string(value));
    if (first != first_.end()) {
      text_[first->second] = made_.back();
    } else {
      Add(made_.back());
    }
  }

  void RemoveStartingWith(std::string_view folded_prefix) {
    for (auto it = first_.begin(); it != first_.end();) {
      if (!StartsWithIgnoringCase(it->first, folded_prefix)) {
        ++it;
        continue;
      }
      for (size_t i = it->second; i != kNone; i = next_[i]) text_[i] = {};
      it = first_.erase(it);
    }
  }

  std::string Bytes(size_t size_hint) const {
    std::string bytes;
    bytes.reserve(size_hint);
    for (std::string_view line : text_) {
      if (!line.empty()) bytes.append(line).append("\r\n");
    }
    return bytes;
  }

 private:
  void Add(std::string_view line) {
    size_t added = text_.size();
    text_.push_back(line);
    next_.push_back(kNone);
    if (line.find('=') == std::string_view::npos) return;
    auto [first, new_key] = first_.try_emplace(KeyOfLine(line), added);
    if (new_key) return;
    // Behind the first: only the first counts, the others are there to be removed with it.
    next_[added] = next_[first->second];
    next_[first->second] = added;
  }

  std::vector<std::string_view> text_;  // empty once removed
  std::vector<size_t> next_;            // another line of the same key
  std::unordered_map<std::string_view, size_t, KeyHash, KeyEquals> first_;
  std::deque<std::string> made_;  // stays where it is as it grows
};

}  // namespace

void EntryBatch::Set(std::string_view key, std::string_view value) {
  changes_.push_back({false, OneLine(key), OneLine(value)});
}

void EntryBatch::RemoveStartingWith(std::string_view prefix) {
  changes_.push_back({true, text::Upper(text::Trim(prefix)), {}});
}

std::string EntryBatch::Applied(std::string_view current) const {
  Lines lines(current, changes_.size());
  for (const Change& change : changes_) {
    if (change.remove_prefix) {
      lines.RemoveStartingWith(change.key);
      continue;
    }
    std::string_view key = text::Trim(change.key);
    // A key holding "=" would read as another key: no entry has it.
    if (key.empty() || key.find('=') != std::string_view::npos) continue;
    lines.Set(key, text::Trim(change.value));
  }
  return lines.Bytes(current.size());
}

void Apply(Store& db, std::string_view name, const EntryBatch& batch) {
  if (batch.empty()) return;
  RewriteWhole(db, name, [&](std::string_view current) { return batch.Applied(current); });
}

}  // namespace databank
