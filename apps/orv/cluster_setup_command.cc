/*
 * Reads the facts file and the administrator's password from the folder that cluster-config wrote,
 * and hands both to engine::SetUpCluster. Both files are read before that call, so a missing or
 * malformed one ends the command before the set-up begins.
 */
#include "cluster_setup_command.h"

#include <iostream>
#include <stdexcept>

#include "arguments.h"
#include "cluster_config_command.h"
#include "engine/transport/nats_cluster_setup.h"
#include "engine/transport/nats_server_config.h"
#include "platform/prefix.h"
#include "platform/private_files.h"

namespace orv_tool {
namespace {

// Servers that were just started elect their leaders within seconds; a minute is plenty.
constexpr int64_t kPatienceMs = 60 * 1000;

std::string ReadSmallFile(const std::string& path) {
  platform::CappedRead read = platform::ReadRegularFile(path, 64 * 1024);
  if (!read.bytes) throw Failure("cannot read " + path + ": " + read.problem);
  return *read.bytes;
}

}  // namespace

std::string ClusterSetupUsage() { return "usage: orv cluster-setup DIR"; }

int RunClusterSetup(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].starts_with("--")) {
    throw UsageError("cluster-setup takes the folder that orv cluster-config wrote",
                     ClusterSetupUsage());
  }
  std::string folder = platform::AbsoluteHostPath(args[0]);
  engine::SetupPlan plan;
  try {
    // The parser's complaint does not say which file it is about, so the catch below puts the path
    // before it.
    plan = engine::ParseSetupFacts(ReadSmallFile(folder + "/" + kSetupFactsFile));
  } catch (const std::invalid_argument& e) {
    throw Failure(folder + "/" + kSetupFactsFile + ": " + e.what());
  }
  std::string password = ReadSmallFile(folder + "/admin.password");
  // cluster-config ends the password file with a newline, which is no part of the password that
  // was hashed. "abc\r\n" loses both characters; a file of line ends alone leaves an empty
  // password.
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) {
    password.pop_back();
  }
  for (const std::string& line : engine::SetUpCluster(plan, password, kPatienceMs)) {
    std::cout << line << '\n';
  }
  return 0;
}

}  // namespace orv_tool
