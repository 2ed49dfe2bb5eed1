/*
 * Has orv cluster-config write a cluster's folder, then starts one nats-server for each generated
 * configuration file and, if asked, runs orv cluster-setup against them. What nodes need later,
 * such as URLs and password files, is read from that folder or named by its layout. The command
 * line of each server is kept beside its process, so that a killed one can be started again the
 * same way.
 */
#include "support/nats_servers.h"

#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/host_files.h"

namespace testing_support {

std::string NatsServers::Binary() { return InstalledProgram("nats-server"); }

NatsServers::NatsServers(const std::string& folder, const std::string& cluster, int servers,
                         const std::vector<std::string>& nodes,
                         const std::vector<std::string>& config_options,
                         const NatsLaunchers& launchers, bool set_up)
    : folder_(folder), cluster_(cluster), launcher_(launchers.setup) {
  std::string node_list;
  // Joins the names with commas and no trailing one: PC1 and PC2 give PC1,PC2.
  for (const std::string& node : nodes) node_list += (node_list.empty() ? "" : ",") + node;
  std::vector<std::string> command = {
      ORV_BINARY,  "cluster-config",        folder,    "--name", cluster,
      "--servers", std::to_string(servers), "--nodes", node_list};
  command.insert(command.end(), config_options.begin(), config_options.end());
  ProcessResult made = RunProcess(command);
  if (made.status != 0) throw std::runtime_error("orv cluster-config failed: " + made.err);
  // The README's commands are the only place that lists the URLs.
  std::string readme = ReadHostFile(folder + "/README.txt");
  // The 7 is the length of the searched text, so start falls on the first URL, and the value runs
  // up to the next space.
  size_t start = readme.find("--nats ") + 7;
  urls_ = readme.substr(start, readme.find(' ', start) - start);
  for (int k = 1; k <= servers; ++k) {
    std::vector<std::string> server;
    if (!launchers.servers.empty()) {
      // With one launcher each server uses index 0; with three, server 2 uses index 1.
      server = launchers.servers[launchers.servers.size() > 1 ? k - 1 : 0];
    }
    // The launcher's words come first, so the server's own command becomes its arguments. File
    // numbers start at 1 but the vectors at 0: server1.conf belongs to index 0.
    server.insert(server.end(), {Binary(), "-c", folder + "/server" + std::to_string(k) + ".conf"});
    commands_.push_back(server);
    processes_.push_back(std::make_unique<RecordedProcess>(server));
  }
  if (!set_up) return;
  ProcessResult done = SetUp();
  // Throwing here still destroys the processes already started, because the vector holding them is
  // a complete member by then.
  if (done.status != 0) throw std::runtime_error("orv cluster-setup failed: " + done.err);
}

ProcessResult NatsServers::SetUp() const {
  std::vector<std::string> command = launcher_;
  command.insert(command.end(), {ORV_BINARY, "cluster-setup", folder_});
  return RunProcess(command);
}

std::string NatsServers::AdminPassword() const {
  std::string password = ReadHostFile(folder_ + "/admin.password");
  if (!password.empty()) password.pop_back();
  return password;
}

std::vector<std::string> NatsServers::NodeArguments(const std::string& node) const {
  return {"--nats", urls_, "--cluster-name", cluster_, "--password-file", PasswordFile(node)};
}

std::vector<std::string> NatsServers::ReadmeArguments(const std::string& node) const {
  std::string readme = ReadHostFile(folder_ + "/README.txt");
  std::string command = "init --node " + node + " ";
  size_t from = readme.find(command) + command.size();
  std::istringstream words(readme.substr(from, readme.find('\n', from) - from));
  // Splits on whitespace, so a quoted argument holding a space would come out as several.
  return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

std::string NatsServers::PasswordFile(const std::string& node) const {
  return folder_ + "/" + node + ".password";
}

}  // namespace testing_support
