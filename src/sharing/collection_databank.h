// The local collection as its databank holds it. Entry n is the keys "FileName" n (the URL),
// "Describtion" n, "Size" n (bytes, decimal) and "Modified" n (the system's date form), numbered
// 1, 2, ... without a gap, because the window and the responder read it number by number.
//
// A file found gone is marked by "Missing" n holding the entry's own URL. The search service and
// the responder read only the four keys above and pass the mark over; and since the mark names
// its file, it cannot stick to another one when the numbers move (the window's [remove] moves the
// last entry into a gap without knowing of marks): a mark whose URL is not its entry's is void.
//
// Root k is the keys "Shared root" k (a path as the user shared it, a folder or a single file)
// and "Real root" k (where it led then, every link followed): what the engine may serve from
// beneath it (shared_roots.h). No reader of the four entry keys sees them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "databank/store.h"

namespace sharing {

struct CollectionEntry {
  std::string url;
  std::string description;
  std::string size;      // as stored
  std::string modified;  // as stored
  bool missing = false;
};

struct SharedRoot {
  std::string path;  // virtual, as shared: C:\Music
  std::string real;  // virtual, where it led: Z:\srv\music
};

struct Collection {
  std::vector<CollectionEntry> entries;  // entry i is number i + 1 when written
  std::vector<SharedRoot> roots;         // root i is number i + 1 when written
  std::vector<std::string> other_lines;  // the databank's own lines, kept as they are
  // What a databank written by hand got wrong (a gap, a key or a URL given twice, keys of no
  // entry), found while reading; writing it back sets each right.
  std::vector<std::string> problems;
};

// Who an entry is: its URL, letter case aside, as the system compares file names.
std::string UrlIdentity(std::string_view url);

Collection ParseCollection(std::string_view bytes);
// The databank's bytes: its own lines first, then the entries numbered from 1.
std::string CollectionBytes(const Collection& collection);

// An absent databank is an empty collection.
Collection ReadCollection(databank::Store& db, const std::string& name);
// Who the entries of a databank's bytes are (UrlIdentity of each FileName n), read in one pass
// that parses nothing else.
using SharedUrls = std::unordered_set<std::string>;
SharedUrls ScanSharedUrls(std::string_view bytes);
// A collection databank's bytes as read in a reader's turn, with who its entries are.
struct CollectionScan {
  std::string bytes;
  SharedUrls urls;
};
CollectionScan ScanCollection(databank::Store& db, const std::string& name);

struct AddedToCollection {
  int added = 0;
  int already_shared = 0;             // found in the collection when it came to writing
  std::vector<std::string> problems;  // of a databank written by hand
};
// In one writer's turn: appends the entries that the collection does not hold yet, and keeps the
// roots (shared_roots.h). A collection that holds them all, with these roots, stays as it is. The
// scan, taken earlier, spares a second one when the collection has not changed since.
AddedToCollection AddToCollection(databank::Store& db, const std::string& name, CollectionScan scan,
                                  std::vector<CollectionEntry> entries,
                                  std::vector<SharedRoot> roots);

// In one writer's turn: reads the collection, lets `change` edit it, and writes it back whole,
// without the roots that no entry lies beneath any more.
void ChangeCollection(databank::Store& db, const std::string& name,
                      const std::function<void(Collection&)>& change);

}  // namespace sharing
