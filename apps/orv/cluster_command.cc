#include "cluster_command.h"

#include <iostream>

#include "arguments.h"
#include "base/text.h"
#include "engine/cluster_init.h"
#include "engine/host_loop.h"
#include "engine/node_setup.h"
#include "engine/repair.h"
#include "engine/transport/nats_names.h"
#include "engine/transport/nats_settings.h"
#include "node/computer.h"
#include "platform/environment.h"
#include "platform/process_info.h"

namespace orv_tool {
namespace {

const char* const kInitUsage =
    "usage: orv [--prefix DIR] init --node NAME --cluster SPOOL\n"
    "       orv [--prefix DIR] init --node NAME --nats URL[,URL...] --cluster-name NAME\n"
    "                          [--user NAME] [--password-file FILE | --creds FILE]\n"
    "                          [--tls-ca FILE --tls-cert FILE --tls-key FILE]";

// What init was asked to make: a node on a spool folder, or on message servers.
struct InitRequest {
  engine::NodeSetup setup;
  engine::NatsSettings nats;
  std::string servers;
};

InitRequest ParseInit(const std::vector<std::string>& args) {
  InitRequest request;
  engine::NodeSetup& setup = request.setup;
  engine::NatsSettings& nats = request.nats;
  std::string& servers = request.servers;
  // The files are named as host paths, which stay right whatever folder the engine starts in.
  std::map<std::string, std::string*> files = {{"--password-file", &nats.password_file},
                                               {"--creds", &nats.creds_file},
                                               {"--tls-ca", &nats.tls_ca},
                                               {"--tls-cert", &nats.tls_cert},
                                               {"--tls-key", &nats.tls_key}};
  for (size_t i = 0; i < args.size(); ++i) {
    bool has_value = i + 1 < args.size();
    if (args[i] == "--node" && has_value) {
      setup.node = args[++i];
    } else if (args[i] == "--cluster" && has_value) {
      setup.spool_host = args[++i];
    } else if (args[i] == "--nats" && has_value) {
      servers = args[++i];
    } else if (args[i] == "--cluster-name" && has_value) {
      nats.cluster = args[++i];
    } else if (args[i] == "--user" && has_value) {
      nats.user = args[++i];
    } else if (files.contains(args[i]) && has_value) {
      *files[args[i]] = platform::AbsoluteHostPath(args[i + 1]);
      ++i;
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'", kInitUsage);
    }
  }
  if (setup.node.empty() || setup.spool_host.empty() == servers.empty()) {
    throw UsageError("init needs --node and either --cluster or --nats", kInitUsage);
  }
  if (!engine::nats_names::ValidToken(setup.node)) {
    throw UsageError("a node name holds only letters, digits, '-' and '_'", kInitUsage);
  }
  if (!servers.empty() && !engine::nats_names::ValidToken(nats.cluster)) {
    throw UsageError("--nats needs --cluster-name: letters, digits, '-' and '_'", kInitUsage);
  }
  return request;
}

// What init made, and what comes next, for the person who ran it.
void ReportNode(node::Computer& pc, const engine::NodeSetup& setup, const std::string& transport) {
  std::cout << "made " << setup.node << " a node of the cluster " << transport << "\n"
            << "  its folders in " << pc.os.prefix().root() << "/drive_c"
            << ": C:\\ORV\\Engine (the engine: post office, transfers, logs), C:\\ORV\\Nimbo "
               "(the window), C:\\Downloads\n"
            << "next: orv --prefix " << pc.os.prefix().root()
            << " engine, and share files with orv share add PATH\n";
}

int Init(InitRequest request, node::Computer& pc) {
  engine::NodeSetup& setup = request.setup;
  engine::ChooseProgramsBeside(setup, platform::OwnProgramPath(),
                               platform::Environment::Process().Get("PATH"));
  try {
    if (request.servers.empty()) {
      engine::InitSpoolNode(pc, setup);
      ReportNode(pc, setup, "in the spool folder " + setup.spool_host);
      return 0;
    }
    request.nats.servers = text::Split(request.servers, ',');
    engine::InitNatsNode(pc, setup, request.nats);
  } catch (const engine::NodeNameTaken& e) {
    throw Failure(e.what());
  } catch (const engine::WrongSettings& e) {
    throw Failure(e.what());
  }
  ReportNode(pc, setup,
             "on the message servers " + request.servers + " (" + request.nats.cluster + ")");
  return 0;
}

int RunEngine(node::Computer& pc) {
  try {
    return engine::RunEngine(pc,
                             [](const std::string& line) { std::cerr << "orv: " << line << "\n"; });
  } catch (const engine::CannotRun& e) {
    throw Failure(e.what());
  }
}

}  // namespace

std::string ProgramFolderOf(const std::string& command) {
  if (command == "engine") return "C:\\ORV\\Engine";
  if (command == "repair") return "C:\\ORV\\Ruzidi";
  // A search or a download from a terminal is the search program's, and finds its files there.
  if (command == "search" || command == "get") return "C:\\ORV\\Nimbo";
  return "C:\\ORV\\Orv";
}

std::string ClusterUsage() {
  return std::string(kInitUsage) +
         "\n       orv [--prefix DIR] engine          (runs until SIGTERM or SIGINT)\n"
         "       orv [--prefix DIR] repair";
}

ClusterCall PrepareClusterCommand(const std::string& command,
                                  const std::vector<std::string>& args) {
  if (command == "init") {
    return [request = ParseInit(args)](node::Computer& pc) { return Init(request, pc); };
  }
  if (!args.empty()) throw UsageError(command + " takes no arguments", ClusterUsage());
  if (command == "engine") return RunEngine;
  return [](node::Computer& pc) {
    engine::RepairStatus(pc);
    return 0;
  };
}

}  // namespace orv_tool
