// What the user chose to share, kept so that it stays all that is served. A root is a path given
// to share (a folder, or a single file) and the place it really led to then, every link followed.
// A listed file may be served only while it really lies at or beneath the real place of a root
// above it: a link put into a shared folder later, or a shared file replaced by one, cannot lead
// another node out of what the user chose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "databank/store.h"
#include "sharing/collection_databank.h"

namespace sharing {

// Whether the path is the root's path or lies beneath it, letter case aside, as paths given by
// people are compared.
bool Covers(std::string_view root, std::string_view path);
// The same for real paths, which are spelled exactly as the file system has them.
bool Within(std::string_view real_path, std::string_view real_root);

// Adds the root, or gives a root of the same path its new real place: sharing a path again is
// choosing what it leads to now.
void RecordRoot(Collection& collection, SharedRoot root);
// Drops the roots that no entry lies beneath.
void KeepRootsInUse(Collection& collection);

// The real places of the roots above the path.
std::vector<std::string> RealRootsOver(const std::vector<SharedRoot>& roots, std::string_view path);
// The roots of a collection databank as its lines give them, read through the store's caches.
std::vector<SharedRoot> StoredRoots(databank::Store& db, const std::string& collection);

}  // namespace sharing
