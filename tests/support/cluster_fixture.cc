#include "support/cluster_fixture.h"

#include <sstream>

#include "support/host_files.h"

namespace testing_support {

void ClusterFixture::StartCluster() {
  for (const char* node : kClusterNodes) {
    std::vector<std::string> init = {"init", "--node", node};
    for (const std::string& argument : TransportArguments(node)) init.push_back(argument);
    ProcessResult made = Orv(node, init);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string song = "C:\\Music\\" + std::string(node) + " song.mp3";
    WriteHostFile(Drive(node) + "/Music/" + node + " song.mp3",
                  std::string(1000, node[2]) + "tune");
    Set(node, "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName1", "orv://" + std::string(node) + "/" + song);
    Set(node, "C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion1", std::string("Audio of ") + node);
    WriteHostFile(Drive(node) + "/Downloads/.keep", "");
  }
  for (const char* node : kClusterNodes) StartEngine(node);
  for (const char* node : {"PC2", "PC3"}) {
    processes.emplace_back(
        OnNode(node, {NIMBO_BINARY, "--headless", "--serve", "--prefix", Prefix(node)}));
  }
  ASSERT_TRUE(WaitFor(
      [&] {
        int alive = 0;
        for (const char* node : kClusterNodes) {
          alive += ReadHostFile(Drive("PC1") + "/ORV/Cluster/Nodes/" + node).find("EXISTS!") !=
                   std::string::npos;
        }
        return alive == 3;
      },
      1500));
}

void ClusterFixture::TearDown() {
  processes.clear();
  engines.clear();
  // A responder that an engine started on an "Open: Nimbo" names the prefix it serves.
  RunProcess({"/bin/sh", "-c", "pkill -f -- '--prefix " + root + "/' || true"});
  RemovePrefixFolder(root);
}

ProcessResult ClusterFixture::Orv(const std::string& node, std::vector<std::string> args) {
  args.insert(args.begin(), {ORV_BINARY, "--prefix", Prefix(node)});
  return RunProcess(args);
}

void ClusterFixture::Set(const std::string& node, const std::string& databank,
                         const std::string& key, const std::string& value) {
  ASSERT_EQ(Orv(node, {"db", "set", databank, key, value}).status, 0);
}

std::string ClusterFixture::Get(const std::string& node, const std::string& databank,
                                const std::string& key) {
  std::string out = Orv(node, {"db", "get", databank, key}).out;
  return out.empty() ? out : out.substr(0, out.size() - 1);
}

void ClusterFixture::StartEngine(const std::string& node) {
  engines[node] = std::make_unique<BackgroundProcess>(
      OnNode(node, {ORV_BINARY, "--prefix", Prefix(node), "engine"}));
}

std::vector<std::string> ClusterFixture::OnNode(const std::string& node,
                                                const std::vector<std::string>& argv) {
  std::vector<std::string> command = Launcher(node);
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

std::vector<std::string> ClusterFixture::Window(const std::vector<std::string>& commands) {
  std::string script;
  for (const std::string& command : commands) script += command + "\n";
  ProcessResult r =
      RunProcess(OnNode("PC1", {NIMBO_BINARY, "--headless", "--prefix", Prefix("PC1")}), script);
  std::vector<std::string> outputs(1);
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line == ".") {
      outputs.emplace_back();
    } else {
      outputs.back() += line + "\n";
    }
  }
  return outputs;
}

std::set<std::string> ClusterFixture::Sources(const std::string& rows) {
  std::set<std::string> sources;
  std::istringstream lines(rows);
  for (std::string line; std::getline(lines, line);)
    sources.insert(line.substr(0, line.find('\t')));
  return sources;
}

void ClusterFixture::ExpectEachKindOfSearchAnsweredByEveryNode(const std::string& wait_ms) {
  struct Case {
    const char* category;
    const char* text;
  } cases[] = {{"Audio", nullptr}, {"Software", "Ruzidi"}, {"Hardware", "Processors"}};
  for (const Case& c : cases) {
    std::vector<std::string> commands = {std::string("select ") + c.category};
    if (c.text) commands.push_back(std::string("type ") + c.text);
    commands.insert(commands.end(), {"find", "run " + wait_ms, "status", "rows", "quit"});
    std::vector<std::string> out = Window(commands);
    size_t status = commands.size() - 3;
    EXPECT_EQ(out[status], "100% of the results displayed.\t3 node(s) responded.\n") << c.category;
    EXPECT_EQ(Sources(out[status + 1]), kAllSources) << c.category << "\n" << out[status + 1];
  }
}

}  // namespace testing_support
