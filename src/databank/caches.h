// The five small caches of recent databank results. Each holds three slots filled in rotation; a
// slot is valid only while its file's stamp is unchanged, so a change by any process voids it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace databank {

struct Store;

// What identifies one state of a file: its length, its last-write time to the nanosecond and its
// inode (a rewrite through a swap file makes a new one), so that a change by another process is
// seen even when it keeps the length within the same second.
struct Stamp {
  int64_t size = -1;  // -1: no file; never equal to the stamp of a real file
  int64_t modified_ns = 0;
  uint64_t inode = 0;
  bool operator==(const Stamp&) const = default;
  std::string Text() const;
};

struct DatabankEntry {
  std::string key;
  std::string value;
  bool operator==(const DatabankEntry&) const = default;
};

struct ValueSlot {
  std::string path;
  Stamp stamp;
  std::string key;
  std::string value;
};

struct SerialSlot {
  std::string name;
  Stamp stamp;
  std::string prefix;
  int32_t next = 0;
};

struct LineCountSlot {
  std::string name;
  Stamp stamp;
  int32_t count = 0;
};

struct LineEntrySlot {
  std::string name;
  Stamp stamp;
  int32_t number = 0;
  DatabankEntry entry;
};

template <class Slot>
struct Cache {
  std::array<Slot, 3> slots;
  unsigned index = 0;

  void Fill(Slot slot) {
    index = (index + 1) % 3;
    slots[index] = std::move(slot);
  }
  template <class Match>
  const Slot* Find(Match match) const {
    for (const Slot& slot : slots) {
      if (slot.stamp.size >= 0 && match(slot)) return &slot;
    }
    return nullptr;
  }
};

// The stamp of an existing file at a resolved path; nothing for a missing file or a folder.
std::optional<Stamp> StampOf(Store& db, std::string_view path);
std::optional<Stamp> StampOf(const std::optional<platform::FileInfo>& info);
// The stamp as text; empty for a file that does not exist.
std::string FileStamp(Store& db, std::string_view path);
// The state of a databank file that any later change is sure to alter, so that a reader may skip
// work while the file keeps it: the file's stamp (Stamp{} while it is missing), taken only once
// its last change lies longer than a clock tick back. Nothing for a file changed just now, which
// a change within the same tick could leave looking the same.
std::optional<Stamp> SettledStamp(Store& db, std::string_view name);

// Forgets every cached result whose databank, path, key or prefix is `text` (trimmed, any case).
void Uncache(Store& db, std::string_view text);
void ClearCaches(Store& db);

}  // namespace databank
