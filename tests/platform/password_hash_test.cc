// bcrypt hashes as the message servers read them, checked with libxcrypt's own crypt.
#include "platform/password_hash.h"

#include <crypt.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::string Rehash(const std::string& password, const std::string& hash) {
  auto data = std::make_unique<crypt_data>();
  const char* again = crypt_rn(password.c_str(), hash.c_str(), data.get(), sizeof *data);
  return again == nullptr ? std::string{} : again;
}

TEST(PasswordHashTest, AHashLetsInItsPasswordAloneAndNeverRepeatsItsSalt) {
  std::string first = platform::BcryptHash("0123456789abcdef", 4);
  std::string second = platform::BcryptHash("0123456789abcdef", 4);
  EXPECT_TRUE(first.starts_with("$2a$04$")) << first;
  EXPECT_EQ(first.size(), 60u) << first;
  EXPECT_EQ(first.find("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(Rehash("0123456789abcdef", first), first);
  EXPECT_NE(Rehash("0123456789abcdeg", first), first);
  // The salt is the 22 characters after the cost.
  EXPECT_NE(first.substr(0, 29), second.substr(0, 29));
}

}  // namespace
