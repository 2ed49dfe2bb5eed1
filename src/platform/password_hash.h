// One-way hashes of passwords, for a configuration that lets a password in without holding it: a
// message server checks a node's password against its bcrypt hash.
#pragma once

#include <string>

namespace platform {

// The bcrypt hash ("$2a$" form, which every version of the message server reads) of the password,
// with a fresh random salt; 2^cost rounds.
std::string BcryptHash(const std::string& password, int cost);

}  // namespace platform
