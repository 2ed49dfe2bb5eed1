/*
 * Fills a HostFacts from uname, sysconf and statvfs; when uname or statvfs fails, its fields keep
 * their empty or zero defaults.
 */
#include "platform/host_facts.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

HostFacts ReadHostFacts(const std::string& folder) {
  HostFacts facts;
  utsname names{};
  if (uname(&names) == 0) {
    facts.host_name = names.nodename;
    facts.operating_system = std::string(names.sysname) + " " + names.release + " " + names.machine;
  }
  facts.processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  facts.memory_bytes = static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
  struct statvfs disk {};
  if (statvfs(folder.c_str(), &disk) == 0) {
    // f_bavail counts the blocks an unprivileged process may use, in units of f_frsize; both are
    // widened before the product.
    facts.disk_free_bytes =
        static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize);
    facts.disk_total_bytes =
        static_cast<int64_t>(disk.f_blocks) * static_cast<int64_t>(disk.f_frsize);
  }
  return facts;
}

}  // namespace platform
