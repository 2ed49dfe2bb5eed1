// Whatever a collection databank holds (it may be written by hand), the collection read from it
// and written back reads back the same and without a problem: one write sets a databank right.
#include "fuzz/require.h"
#include "sharing/collection_databank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sharing::Collection read =
      sharing::ParseCollection(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string written = sharing::CollectionBytes(read);
  sharing::Collection again = sharing::ParseCollection(written);
  fuzzing::Require(again.problems.empty(),
                   "a written collection reads with a problem: " +
                       (again.problems.empty() ? std::string() : again.problems[0]));
  fuzzing::Require(again.entries.size() == read.entries.size(),
                   "a written collection reads with another number of entries");
  fuzzing::Require(sharing::CollectionBytes(again) == written,
                   "a written collection is written otherwise the second time");
  return 0;
}
