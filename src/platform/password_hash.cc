#include "platform/password_hash.h"

#include <crypt.h>

#include <cerrno>
#include <memory>
#include <system_error>

// The salt is left to libxcrypt, which draws it from the kernel when given no random bytes.
#if !CRYPT_GENSALT_IMPLEMENTS_AUTO_ENTROPY
#error "this libcrypt cannot draw a salt by itself"
#endif

namespace platform {

std::string BcryptHash(const std::string& password, int cost) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (::crypt_gensalt_rn("$2a$", static_cast<unsigned long>(cost), nullptr, 0, setting,
                         sizeof setting) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a bcrypt salt");
  }
  auto data = std::make_unique<crypt_data>();  // about 32 KiB: too big for the stack
  const char* hash = ::crypt_rn(password.c_str(), setting, data.get(), sizeof *data);
  // Some builds give a string that starts with '*' where others give a null pointer.
  if (hash == nullptr || hash[0] == '*') {
    throw std::system_error(errno, std::generic_category(), "cannot hash a password");
  }
  return hash;
}

}  // namespace platform
