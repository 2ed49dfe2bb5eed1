// Certificates for the servers' TLS in a test, made by the openssl command: an authority, the
// servers' certificate it signs, and a second authority that signs nothing of the cluster.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct TestCertificates {
  std::string ca;
  std::string cert;
  std::string key;
  std::string other_ca;
};

// Makes them in `folder` (which exists). The certificate names each IPv4 address in its
// subjectAltName and serves both ends of a connection, as a route between servers needs. Throws
// when openssl is not installed or fails.
TestCertificates MakeTestCertificates(const std::string& folder,
                                      const std::vector<std::string>& addresses);

}  // namespace testing_support
