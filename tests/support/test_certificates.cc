/*
 * Makes throwaway TLS files by running the openssl command several times. Two self-signed
 * authorities come first, then a key and signing request for the servers, which the first
 * authority signs. Each step reads files that earlier ones left in the folder, so their order
 * matters.
 */
#include "support/test_certificates.h"

#include <stdexcept>

#include "support/host_files.h"
#include "support/process.h"

namespace testing_support {
namespace {

void Openssl(const std::vector<std::string>& arguments) {
  std::string openssl = InstalledProgram("openssl");
  if (openssl.empty()) throw std::runtime_error("openssl is not installed");
  std::vector<std::string> argv = {openssl};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ProcessResult r = RunProcess(argv);
  // The message names the subcommand, so `arguments` must not be empty.
  if (r.status != 0) throw std::runtime_error("openssl " + arguments[0] + " failed: " + r.err);
}

// Writes `stem`.key and `stem`.pem. The key is not encrypted (-nodes), so openssl asks for no
// passphrase.
void MakeAuthority(const std::string& stem, const std::string& name) {
  Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", stem + ".key", "-out", stem + ".pem", "-days", "2", "-subj", "/CN=" + name});
}

}  // namespace

TestCertificates MakeTestCertificates(const std::string& folder,
                                      const std::vector<std::string>& addresses) {
  TestCertificates made{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key",
                        folder + "/other-ca.pem"};
  MakeAuthority(folder + "/ca", "orv test authority");
  MakeAuthority(folder + "/other-ca", "orv test stranger");
  std::string names;
  // Addresses a and b become "IP:a,IP:b".
  for (const std::string& address : addresses) names += (names.empty() ? "IP:" : ",IP:") + address;
  WriteHostFile(folder + "/server.ext",
                "subjectAltName=" + names + "\nextendedKeyUsage=serverAuth,clientAuth\n");
  Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
           made.key, "-out", folder + "/server.csr", "-subj", "/CN=orv test servers"});
  // The extensions come from server.ext, as the request carries only the subject. The stem "/ca"
  // above must keep matching `made.ca` and ca.key here.
  Openssl({"x509", "-req", "-in", folder + "/server.csr", "-CA", made.ca, "-CAkey",
           folder + "/ca.key", "-CAcreateserial", "-out", made.cert, "-days", "2", "-extfile",
           folder + "/server.ext"});
  return made;
}

}  // namespace testing_support
