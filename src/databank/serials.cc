/*
 * Manages numbered lists on top of ordinary databank entries. NextSerial finds the first free
 * number, from its cache while the file's stamp is unchanged, and appending and removing single
 * items build on it. The functions that change a databank take an exclusive turn first and hold it
 * until they return, so that the number they worked out still fits when they write. Removing an
 * item fills its place with the last one, so the order of a list is not kept.
 */
#include "databank/serials.h"

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/entry_search.h"
#include "databank/file_copies.h"
#include "databank/io_log.h"
#include "databank/line_format.h"
#include "databank/paths.h"
#include "databank/swap.h"

namespace databank {
namespace {

std::string Numbered(std::string_view prefix, int32_t number) {
  return std::string(prefix) + std::to_string(number);
}

// Compares whole values: " Smith " holds "SMITH", but "Smithson" does not.
bool HoldsValue(std::string_view found, std::string_view value) {
  return text::EqualsIgnoreCase(text::Trim(found), text::Trim(value));
}

}  // namespace

// Gives 1 for an empty list and 3 when prefix1 and prefix2 hold values, so the length of the list
// is the result minus 1.
int32_t NextSerial(Store& db, std::string_view name, std::string_view prefix) {
  std::string path = ResolvePath(db, name);
  if (!db.CachesOff) {
    if (std::optional<Stamp> stamp = StampOf(db, path)) {
      const SerialSlot* hit = db.SerialCache.Find([&](const SerialSlot& slot) {
        return slot.name == name && slot.stamp == *stamp && slot.prefix == prefix;
      });
      if (hit) return hit->next;
    }
  }
  int32_t k = QueryNumberedUntilEmpty(db, name, prefix);
  if (!db.CachesOff) {
    if (std::optional<Stamp> stamp = StampOf(db, path)) {
      db.SerialCache.Fill({std::string(name), *stamp, std::string(prefix), k});
    }
  }
  return k;
}

void AppendSerial(Store& db, std::string_view name, std::string_view prefix,
                  std::string_view value) {
  // The number and the entry that takes it, with no writer of this project in between.
  platform::FolderLock turn =
      TakeTurn(db, name, ResolvePath(db, name), platform::LockKind::kExclusive);
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(name) + " Append serial [" + std::string(prefix) +
                          "] [" + std::string(value) + "]");
  }
  int32_t k = NextSerial(db, name, prefix);
  Set(db, name, Numbered(prefix, k), value);
  if (!db.CachesOff && !db.WriteCachesOff) {
    // The stamp is read again because Set has just changed the file; a slot under the earlier
    // stamp would no longer be found.
    if (std::optional<Stamp> stamp = StampOf(db, ResolvePath(db, name))) {
      db.SerialCache.Fill({std::string(name), *stamp, std::string(prefix), k + 1});
    }
  }
}

void SimpleAddSerial(Store& db, std::string_view name, std::string_view prefix,
                     std::string_view value, int32_t number) {
  platform::FolderLock turn =
      TakeTurn(db, name, ResolvePath(db, name), platform::LockKind::kExclusive);
  std::string key = Numbered(text::Trim(prefix), number);
  // An older entry with this key must go first, since a read from the top would find it before the
  // appended line. The number itself is not checked against the list: writing 7 after three items
  // leaves 4 to 6 absent, and NextSerial still gives 4.
  RemoveEntry(db, name, key);
  int channel = AppendDatabankLine(db, ResolvePath(db, name), key + "=" + OneLine(value));
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(name) + " serial " + std::to_string(channel) +
                          " SimpleAddSerial [" + std::string(prefix) + "], [" + std::string(value) +
                          "]");
  }
}

std::string FindSerial(Store& db, std::string_view name, std::string_view prefix,
                       std::string_view value) {
  std::string wanted_prefix = text::Upper(text::Trim(prefix));
  KeyFound found = LastKeyWhere(db, name, [&](std::string_view line) {
    // ValueOfLine gives the whole text of a line without "=", which could otherwise pass for a
    // value when the prefix is empty.
    if (line.find('=') == std::string_view::npos) return false;
    // The prefix may stand anywhere in the key: "Item" also accepts "OldItem3".
    return HoldsValue(ValueOfLine(line), value) &&
           text::Upper(KeyOfLine(line)).find(wanted_prefix) != std::string::npos;
  });
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(name) + " serial " + std::to_string(found.channel) +
                          " FindSerial ==>> [" + found.key + "]");
  }
  return found.key;
}

int32_t FindSerialNumber(Store& db, std::string_view name, std::string_view prefix,
                         std::string_view value) {
  std::string key = FindSerial(db, name, prefix, value);
  // Cuts the prefix off by its length, so "Item12" with "Item" leaves "12". The result 0 means
  // nothing was found, as lists start at 1.
  if (key.size() <= prefix.size()) return 0;
  return text::LeadingNumber(std::string_view(key).substr(prefix.size()));
}

void RemoveSerial(Store& db, std::string_view name, std::string_view prefix,
                  std::string_view value) {
  platform::FolderLock turn =
      TakeTurn(db, name, ResolvePath(db, name), platform::LockKind::kExclusive);
  int32_t n = NextSerial(db, name, prefix) - 1;
  if (n == 0) return;
  // A single item is compared directly under its own key, with no search through other keys that
  // contain the prefix.
  if (n == 1) {
    if (HoldsValue(Query(db, name, Numbered(prefix, 1)), value)) {
      RemoveEntry(db, name, Numbered(prefix, 1));
    }
    return;
  }
  std::string key = FindSerial(db, name, prefix, value);
  if (key.empty()) return;
  // With A, B, C and A to be removed, C is written over A and the third entry then goes, leaving
  // C, B. Writing before removing means that a failure in between leaves C twice instead of losing
  // it.
  Set(db, name, key, Query(db, name, Numbered(prefix, n)));
  RemoveEntry(db, name, Numbered(prefix, n));
}

void RemoveSerialNumber(Store& db, std::string_view name, std::string_view prefix, int32_t number) {
  platform::FolderLock turn =
      TakeTurn(db, name, ResolvePath(db, name), platform::LockKind::kExclusive);
  int32_t n = NextSerial(db, name, prefix) - 1;
  if (n == 0 || number < 1 || number > n) return;
  // The last item needs no copy. With 4 items and number 2, the value of the fourth moves to 2 and
  // entry 4 is removed; number 9 was turned away above.
  if (number != n) Set(db, name, Numbered(prefix, number), Query(db, name, Numbered(prefix, n)));
  RemoveEntry(db, name, Numbered(prefix, n));
}

void RemoveAllSerials(Store& db, std::string_view name, std::string_view pattern) {
  std::string path = ResolvePath(db, name);
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kExclusive);
  std::string swap = AllocateSwap(db, name);
  // Asked only now because taking the turn or allocating the swap can bring back a databank from a
  // leftover swap file. AllocateSwap only settles on a path, so returning here leaves no new swap
  // file behind.
  if (!db.os.IsFile(path)) {
    if (db.IOLogOn) {
      LogDatabaseIO(db, "Database " + std::string(name) + " serial 0 RemoveAllSerials [" +
                            std::string(pattern) + "] DATABANK NOT FOUND!!");
    }
    return;
  }
  std::string_view trimmed_pattern = text::Trim(pattern);
  auto keep = [trimmed_pattern](std::string_view line) {
    return line.find('=') == std::string_view::npos ||
           !text::ContainsIgnoreCase(KeyOfLine(line), trimmed_pattern);
  };
  // The empty last line means nothing is added after the kept lines. If the rewrite fails, it
  // tries to put the old content back and throws, so the records below are not written.
  RewriteChannels channels = RewriteThroughSwap(db, path, swap, keep, "");
  if (db.IOLogOn) {
    LogDatabaseIO(
        db, {"Database " + std::string(name) + " serial " + std::to_string(channels.databank) +
                 " RemoveAllSerials [" + std::string(pattern) + "]",
             "Swap serial " + std::to_string(channels.swap) + " RemoveAllSerials"});
  }
}

}  // namespace databank
