// What a computer's system information databank tells about the host: read from the operating
// system here, in the platform layer.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct HostFacts {
  std::string host_name;
  std::string operating_system;  // "Linux 6.1.0 x86_64"
  int processors = 0;
  int64_t memory_bytes = 0;
  int64_t disk_free_bytes = 0;  // on the file system that holds `folder`
  int64_t disk_total_bytes = 0;
};

HostFacts ReadHostFacts(const std::string& folder);

}  // namespace platform
