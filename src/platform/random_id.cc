/*
 * Draws 16 bytes from getrandom and writes each as two lower-case digits, so a byte of 10 becomes
 * "0a".
 */
#include "platform/random_id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace platform {

std::string RandomId() {
  uint8_t bytes[16];
  size_t got = 0;
  // getrandom may give fewer bytes than asked, so each round goes on from `got`.
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot draw random bytes");
    got += static_cast<size_t>(n);
  }
  std::string id;
  char digits[3];
  for (uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    id += digits;
  }
  return id;
}

}  // namespace platform
