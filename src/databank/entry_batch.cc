#include "databank/entry_batch.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <stdexcept>

#include "base/text.h"
#include "databank/line_format.h"
#include "databank/whole_rewrite.h"

namespace databank {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

// Keys as lines are compared: trimmed (the views are), ASCII letters in either case.
uint32_t KeyHash(std::string_view key) {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a, on the upper-cased bytes
  for (char c : key) {
    hash ^= static_cast<unsigned char>(text::UpperChar(c));
    hash *= 1099511628211ULL;
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

bool StartsWithIgnoringCase(std::string_view key, std::string_view folded_prefix) {
  if (key.size() < folded_prefix.size()) return false;
  for (size_t i = 0; i < folded_prefix.size(); ++i) {
    if (text::UpperChar(key[i]) != folded_prefix[i]) return false;
  }
  return true;
}

// The databank as the batch changes it: its lines (views into the bytes before, or into lines
// the batch made), and each key's first line, with its other lines linked from it. The keys are
// found through one flat table, open addressed, twice as big as all the lines there can be: an
// answer of many lines must cost each line the same, and a table of nodes, one allocated per key,
// costs more a line the more lines there are.
class Lines {
 public:
  // `gone`: prefixes whose entries go before any change could read them; their lines are left
  // out at once (an answer that replaces the one before need not index what it replaces).
  Lines(std::string_view bytes, size_t changes, const std::vector<std::string_view>& gone) {
    // Split at CR, LF or CR LF, as the databank's readers split.
    const char* end = bytes.data() + bytes.size();
    for (const char* p = bytes.data(); p < end;) {
      const char* stop = p;
      while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
      std::string_view line(p, static_cast<size_t>(stop - p));
      p = stop + (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n' ? 2 : 1);
      if (line.empty()) continue;
      if (line.find('=') != std::string_view::npos &&
          std::any_of(gone.begin(), gone.end(), [&](std::string_view prefix) {
            return StartsWithIgnoringCase(KeyOfLine(line), prefix);
          })) {
        continue;
      }
      text_.push_back(line);
    }
    size_t most = text_.size() + changes;
    if (most >= kNone / 2) throw std::length_error("too many lines for one batch");
    size_t size = 16;
    while (size < 2 * most) size *= 2;
    slots_.assign(size, Slot{});
    text_.reserve(most);
    keys_.reserve(most);
    next_.reserve(most);
    for (size_t i = 0, lines = text_.size(); i < lines; ++i) Index(static_cast<uint32_t>(i));
  }

  void Set(std::string_view key, std::string_view value) {
    Slot* first = Find(key, KeyHash(key));
    if (value.empty()) {
      if (first) Remove(*first);
      return;
    }
    made_.push_back(std::string(key) + "=" + std::string(value));
    if (first) {
      text_[first->line] = made_.back();
    } else {
      text_.push_back(made_.back());
      Index(static_cast<uint32_t>(text_.size() - 1));
    }
  }

  void RemoveStartingWith(std::string_view folded_prefix) {
    for (Slot& slot : slots_) {
      if (slot.line != kNone && !slot.gone &&
          StartsWithIgnoringCase(keys_[slot.line], folded_prefix)) {
        Remove(slot);
      }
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
  struct Slot {
    uint32_t line = kNone;  // a key's first line; none: the slot was never taken
    uint32_t hash = 0;
    bool gone = false;  // its key was removed; the slot stays taken, so that probes go past it
  };

  Slot* Find(std::string_view key, uint32_t hash) {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.line == kNone) return nullptr;
      if (!slot.gone && slot.hash == hash && text::EqualsIgnoreCase(keys_[slot.line], key)) {
        return &slot;
      }
    }
  }

  void Index(uint32_t line) {
    keys_.push_back({});
    next_.push_back(kNone);
    if (text_[line].find('=') == std::string_view::npos) return;
    std::string_view key = KeyOfLine(text_[line]);
    keys_[line] = key;
    uint32_t hash = KeyHash(key);
    if (Slot* first = Find(key, hash)) {
      // Behind the first: only the first counts, the others are there to be removed with it.
      next_[line] = next_[first->line];
      next_[first->line] = line;
      return;
    }
    size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].line != kNone) i = (i + 1) & mask;
    slots_[i] = {line, hash, false};
  }

  void Remove(Slot& first) {
    for (uint32_t i = first.line; i != kNone; i = next_[i]) text_[i] = {};
    first.gone = true;
  }

  std::vector<std::string_view> text_;  // empty once removed
  std::vector<std::string_view> keys_;  // each line's key
  std::vector<uint32_t> next_;          // another line of the same key
  std::vector<Slot> slots_;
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
  // The removals that come before every Set of a key they take.
  std::vector<std::string_view> gone;
  for (const Change& change : changes_) {
    if (change.remove_prefix && std::none_of(changes_.data(), &change, [&](const Change& before) {
          return !before.remove_prefix &&
                 StartsWithIgnoringCase(text::Trim(before.key), change.key);
        })) {
      gone.push_back(change.key);
    }
  }
  Lines lines(current, changes_.size(), gone);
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
