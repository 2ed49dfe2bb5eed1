/*
 * Turns databank text, lines of numbered keys with values, into a Collection and back.
 * ParseCollection gathers the values by number, then closes gaps and drops repeated URLs, noting
 * such changes as problems; CollectionBytes numbers everything from 1 again. AddToCollection and
 * ChangeCollection do their work inside the callback of databank::RewriteWhole, on the bytes
 * handed to it, so an earlier read need not be current. A scan made beforehand saves
 * AddToCollection from gathering the URLs again when the bytes are still the same.
 */
#include "sharing/collection_databank.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <unordered_map>

#include "base/text.h"
#include "databank/line_format.h"
#include "databank/whole_rewrite.h"
#include "platform/line_reader.h"
#include "sharing/shared_roots.h"

namespace sharing {
namespace {

// The values index both kSeriesKeys and EntryValues, so a new series needs its key at the same
// place in kSeriesKeys, before kSeriesCount.
enum Series { kFileName, kDescription, kSize, kModified, kMissing, kSeriesCount };
// These are the keys as they stand in stored lines, "Describtion" included. With another spelling,
// existing lines would no longer be read as entry values and would end up in other_lines.
constexpr std::array<std::string_view, kSeriesCount> kSeriesKeys = {"FileName", "Describtion",
                                                                    "Size", "Modified", "Missing"};

// The stored values of one entry number, each from the first line that gives it one.
using EntryValues = std::array<std::optional<std::string>, kSeriesCount>;

constexpr std::string_view kRootKey = "Shared root";
constexpr std::string_view kRealRootKey = "Real root";
// A root's path and real path by the root's number.
using RootValues = std::map<int32_t, std::pair<std::string, std::string>>;

// Takes the line when it holds a root's key.
bool ReadRootLine(std::string_view line, RootValues& roots) {
  std::string_view key = databank::KeyOfLine(line);
  for (bool real : {false, true}) {
    if (int32_t n = databank::NumberAfterPrefix(key, real ? kRealRootKey : kRootKey); n > 0) {
      std::string& slot = real ? roots[n].second : roots[n].first;
      if (slot.empty()) slot = databank::ValueOfLine(line);
      // A repeated root key is taken as well, though its value is dropped, so that it does not
      // land in other_lines and get written back beside the numbered roots.
      return true;
    }
  }
  return false;
}

std::string Key(Series series, size_t number) {
  return std::string(kSeriesKeys[series]) + std::to_string(number);
}

// The entry key on the line, or nothing for a line of the databank's own.
std::optional<std::pair<Series, int32_t>> EntryKeyOf(std::string_view line) {
  std::string_view key = databank::KeyOfLine(line);
  if (key.empty()) return std::nullopt;
  for (int s = 0; s < kSeriesCount; ++s) {
    if (int32_t n = databank::NumberAfterPrefix(key, kSeriesKeys[s]); n > 0) {
      return std::pair{static_cast<Series>(s), n};
    }
  }
  return std::nullopt;
}

// Calls `take` with each line of the bytes, split as the line reader splits them.
template <class Take>
void ForEachLine(std::string_view bytes, Take take) {
  const char* end = bytes.data() + bytes.size();
  for (const char* p = bytes.data(); p < end;) {
    const char* hit = platform::FindLineEnd(p, end);
    take(std::string_view(p, static_cast<size_t>(hit - p)));
    if (hit == end) break;
    // A carriage return with its line feed is stepped over as one line end, so no empty line
    // appears between two lines. A line end that closes the bytes adds no empty last line either.
    p = hit + (hit[0] == '\r' && hit + 1 < end && hit[1] == '\n' ? 2 : 1);
  }
}

// Numbers with their values, in number order, as the lines give them; a key given twice counts
// the first time, as a query finds it, and an empty value counts as none.
std::map<int32_t, EntryValues> ReadNumbers(std::string_view bytes, Collection& collection,
                                           RootValues& roots) {
  std::map<int32_t, EntryValues> numbers;
  ForEachLine(bytes, [&](std::string_view line) {
    std::optional<std::pair<Series, int32_t>> key = EntryKeyOf(line);
    if (!key) {
      // What is neither an entry nor a root is kept in its order for CollectionBytes to write
      // back; blank lines are dropped.
      if (!ReadRootLine(line, roots) && !text::Trim(line).empty()) {
        collection.other_lines.emplace_back(line);
      }
      return;
    }
    std::string_view value = databank::ValueOfLine(line);
    // Returning before the map is touched keeps a number that has only empty values out of
    // `numbers`, where it would otherwise look like an entry without a FileName.
    if (value.empty()) return;
    std::optional<std::string>& slot = numbers[key->second][key->first];
    if (slot) {
      collection.problems.push_back(Key(key->first, key->second) +
                                    " is given twice: the first value is kept");
    } else {
      slot = value;
    }
  });
  return numbers;
}

}  // namespace

// Two URLs name the same entry when they differ only in letter case or in the blanks around them.
// The sets and maps of URLs here hold this form, while the entries keep the spelling given.
std::string UrlIdentity(std::string_view url) { return text::Upper(text::Trim(url)); }

Collection ParseCollection(std::string_view bytes) {
  Collection collection;
  std::unordered_map<std::string, int32_t> numbered;  // URL identity -> the number that has it
  int32_t expected = 1;
  RootValues roots;
  std::map<int32_t, EntryValues> numbers = ReadNumbers(bytes, collection, roots);
  for (auto& [number, paths] : roots) {
    // Half a root is none: without its real place nothing can be served from it.
    if (!paths.first.empty() && !paths.second.empty()) {
      collection.roots.push_back({std::move(paths.first), std::move(paths.second)});
    }
  }
  for (auto& [number, values] : numbers) {
    std::string n = std::to_string(number);
    if (!values[kFileName]) {
      // A mark left behind when the window moved the last entry into a gap is simply void.
      if (values[kDescription] || values[kSize] || values[kModified]) {
        collection.problems.push_back("the keys numbered " + n + " belong to no FileName" + n +
                                      ": they are left out");
      }
      continue;
    }
    // After FileName2, a next number of 6 is reported as "no FileName3 to FileName5", and a next
    // number of 4 as "no FileName3".
    if (number != expected) {
      std::string gap = "FileName" + std::to_string(expected);
      if (number - 1 > expected) gap += " to FileName" + std::to_string(number - 1);
      collection.problems.push_back("no " + gap + ": FileName" + n +
                                    " and the entries after it close up the gap");
    }
    // Moved on before the check for repeats, so an entry left out as a repeat is not reported a
    // second time as a gap.
    expected = number + 1;
    const std::string& url = *values[kFileName];
    auto [first, fresh] = numbered.emplace(UrlIdentity(url), number);
    if (!fresh) {
      collection.problems.push_back("FileName" + n + " shares " + url + " again, as FileName" +
                                    std::to_string(first->second) + " does: it is left out");
      continue;
    }
    // The Missing value holds the URL it was written for, and the mark counts only while that is
    // the URL of this entry. A mark left at a number that another entry has since moved into
    // therefore does not apply to the newcomer.
    collection.entries.push_back(
        {url, values[kDescription].value_or(""), values[kSize].value_or(""),
         values[kModified].value_or(""),
         values[kMissing] && UrlIdentity(*values[kMissing]) == first->first});
  }
  return collection;
}

// Numbers come from the places in the vectors, so a caller removes an entry by erasing it: what
// was read as 1, 2 and 4 is written as 1, 2 and 3. The other lines go first, wherever they stood
// before.
std::string CollectionBytes(const Collection& collection) {
  std::string bytes;
  for (const std::string& line : collection.other_lines) bytes.append(line).append("\r\n");
  for (size_t i = 0; i < collection.roots.size(); ++i) {
    std::string n = std::to_string(i + 1);
    bytes.append(kRootKey).append(n).append("=").append(collection.roots[i].path).append("\r\n");
    bytes.append(kRealRootKey).append(n).append("=").append(collection.roots[i].real);
    bytes.append("\r\n");
  }
  auto put = [&bytes](Series series, size_t number, std::string_view value) {
    std::string one_line = databank::OneLine(value);
    if (text::Trim(one_line).empty()) return;  // an empty value is no entry
    bytes.append(Key(series, number)).append("=").append(one_line).append("\r\n");
  };
  for (size_t i = 0; i < collection.entries.size(); ++i) {
    const CollectionEntry& entry = collection.entries[i];
    put(kFileName, i + 1, entry.url);
    put(kDescription, i + 1, entry.description);
    put(kSize, i + 1, entry.size);
    put(kModified, i + 1, entry.modified);
    if (entry.missing) put(kMissing, i + 1, entry.url);
  }
  return bytes;
}

Collection ReadCollection(databank::Store& db, const std::string& name) {
  return ParseCollection(databank::ReadWhole(db, name));
}

// The bytes are kept beside the URLs so that AddToCollection can tell, by comparing them, whether
// the set still holds.
CollectionScan ScanCollection(databank::Store& db, const std::string& name) {
  CollectionScan scan{databank::ReadWhole(db, name), {}};
  scan.urls = ScanSharedUrls(scan.bytes);
  return scan;
}

SharedUrls ScanSharedUrls(std::string_view bytes) {
  SharedUrls urls;
  ForEachLine(bytes, [&](std::string_view line) {
    std::string_view key = databank::KeyOfLine(line);
    if (databank::NumberAfterPrefix(key, kSeriesKeys[kFileName]) > 0 &&
        !databank::ValueOfLine(line).empty()) {
      urls.insert(UrlIdentity(databank::ValueOfLine(line)));
    }
  });
  return urls;
}

AddedToCollection AddToCollection(databank::Store& db, const std::string& name, CollectionScan scan,
                                  std::vector<CollectionEntry> entries,
                                  std::vector<SharedRoot> roots) {
  AddedToCollection added;
  // The callback moves from `scan.urls`, `entries` and `roots` and adds to the counts, so it gives
  // a right result on its first call only.
  databank::RewriteWhole(db, name, [&](std::string_view current) {
    // Most often nobody wrote the collection since the scan.
    SharedUrls shared = current == scan.bytes ? std::move(scan.urls) : ScanSharedUrls(current);
    std::erase_if(entries, [&](const CollectionEntry& entry) {
      // The insert both tests and records, so a URL that comes twice within `entries` is added
      // once and its second copy counts as already shared.
      bool again = !shared.insert(UrlIdentity(entry.url)).second;
      added.already_shared += again ? 1 : 0;
      return again;
    });
    RootValues kept;
    ForEachLine(current, [&](std::string_view line) { ReadRootLine(line, kept); });
    // A root counts as kept when one number holds both its path, in whatever letter case, and
    // exactly its real path. A root with a new real path therefore leads to a rewrite even when no
    // entry is new.
    bool roots_kept = std::all_of(roots.begin(), roots.end(), [&](const SharedRoot& root) {
      return std::any_of(kept.begin(), kept.end(), [&](const auto& numbered) {
        return text::EqualsIgnoreCase(numbered.second.first, root.path) &&
               numbered.second.second == root.real;
      });
    });
    // Sharing a tree again finds it all there: the collection need not even be parsed.
    if (entries.empty() && roots_kept) return std::string(current);
    Collection collection = ParseCollection(current);
    added.added = static_cast<int>(entries.size());
    collection.entries.insert(collection.entries.end(), std::make_move_iterator(entries.begin()),
                              std::make_move_iterator(entries.end()));
    for (SharedRoot& root : roots) RecordRoot(collection, std::move(root));
    KeepRootsInUse(collection);
    added.problems = std::move(collection.problems);
    return CollectionBytes(collection);
  });
  return added;
}

// `change` edits the collection in place, parsed from the bytes current at the rewrite.
// KeepRootsInUse runs after it and so sees the entries as `change` left them. Problems found in
// parsing are not handed back, unlike in AddToCollection; `change` can read them from the
// collection.
void ChangeCollection(databank::Store& db, const std::string& name,
                      const std::function<void(Collection&)>& change) {
  databank::RewriteWhole(db, name, [&](std::string_view current) {
    Collection collection = ParseCollection(current);
    change(collection);
    KeepRootsInUse(collection);
    return CollectionBytes(collection);
  });
}

}  // namespace sharing
