// Many changes to one databank written at once: a writer that has a whole answer of entries to
// file would, one Set at a time, read and rewrite the file once for each, so that filing n entries
// cost n times the file. A batch reads the file once, makes every change in memory and takes the
// file's place in one step: readers see it before the batch or after it, never half of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "databank/store.h"

namespace databank {

class EntryBatch {
 public:
  // As Set: an empty (or all-blank) value removes the entry.
  void Set(std::string_view key, std::string_view value);
  // Removes every entry whose key begins with the prefix (both trimmed, letter case ignored).
  void RemoveStartingWith(std::string_view prefix);
  bool empty() const { return changes_.empty(); }

  // The databank's bytes after the changes, in their order, from its bytes before: what the
  // reads of the entries give is what the same Set calls one after another would leave
  // (removals as a RemoveEntry of each key they take). Every line ends in CR LF; empty lines go.
  std::string Applied(std::string_view current) const;

 private:
  struct Change {
    bool remove_prefix = false;
    std::string key;  // or the prefix
    std::string value;
  };
  std::vector<Change> changes_;
};

// Applies the batch to the databank in one writer's turn and one rewrite (nothing when empty).
void Apply(Store& db, std::string_view name, const EntryBatch& batch);

}  // namespace databank
