// The id under which the post office carries its top entry. It is the same on every try, also
// after the engine was killed between sending the entry and taking it off the queue, so that the
// cluster keeps one copy of the text. A small record beside the engine's other files holds the
// id with the size and checksum of the entry it belongs to.
#pragma once

#include <string>

#include "platform/os.h"

namespace engine {

class CarryingId {
 public:
  // `path` is the record's virtual path.
  CarryingId(platform::Os& os, std::string path) : os_(os), path_(std::move(path)) {}

  // The id recorded for this entry, or a new one, recorded before it is used.
  std::string For(const std::string& entry);
  // Once the entry was carried: the next entry, even one of the same bytes, is a text of its own.
  // Forgotten before the entry leaves the queue, so that a crash in between can repeat a text
  // but never drop one.
  void Forget();

 private:
  platform::Os& os_;
  std::string path_;
};

}  // namespace engine
