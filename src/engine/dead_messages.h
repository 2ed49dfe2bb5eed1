// Messages that a node cannot handle are set aside whole in a folder of their own, for a person
// to look at; so that no sender can fill a disk with them, the folder keeps only the newest, up to
// a count and a size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os.h"

namespace engine {

inline constexpr size_t kDeadMessagesKept = 100;
inline constexpr int64_t kDeadMessageBytesKept = 16LL << 20;

// Removes the oldest files of the folder (by their last change, then by name) until it holds at
// most `count` files of at most `bytes` in all; gives the names removed. A link or a FIFO set
// aside as it was is removed as itself.
std::vector<std::string> KeepNewestDead(platform::Os& os, const std::string& folder,
                                        size_t count = kDeadMessagesKept,
                                        int64_t bytes = kDeadMessageBytesKept);

}  // namespace engine
