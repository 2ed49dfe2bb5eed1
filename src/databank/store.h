// The databank store's module state: one Store per process (one per simulated computer in tests),
// handed to every databank operation. Field names are the system's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "databank/caches.h"
#include "databank/file_copies.h"
#include "platform/os.h"

namespace databank {

struct Store {
  explicit Store(platform::Os& os_in) : os(os_in) {}

  platform::Os& os;

  std::string TempDir;  // swap files live here
  std::string RunPath;  // prefix of relative databank names
  bool IOLogOn = false;
  bool InitInProgress = false;
  std::string LastName;  // ResolvePath's one-entry memo
  std::string LastPath;

  bool CachesOff = false;
  bool WriteCachesOff = false;
  std::string LastSwapConflict;
  // The temporary directory's stamp when it last held no swap file at all.
  std::optional<std::pair<int64_t, uint64_t>> TempDirWithoutSwaps;

  Cache<ValueSlot> ReadCache;
  Cache<ValueSlot> WriteCache;
  Cache<SerialSlot> SerialCache;
  Cache<LineCountSlot> LineCountCache;
  Cache<LineEntrySlot> LineEntryCache;

  // Not a cache of results: the files themselves, for the reads that miss the caches above.
  FileCopies Copies;
};

}  // namespace databank
