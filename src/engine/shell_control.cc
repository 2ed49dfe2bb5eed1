#include "engine/shell_control.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/flags.h"
#include "databank/log_record.h"
#include "engine/delivery.h"
#include "engine/inbox_delivery.h"
#include "engine/membership.h"
#include "engine/transport/nats_names.h"
#include "engine/transport/nats_settings.h"
#include "messaging/shell_commands.h"

namespace engine {
namespace {

// nats://host:port, the only form the engine's servers take.
bool ValidServer(std::string_view url) {
  if (!url.starts_with("nats://")) return false;
  url.remove_prefix(7);
  size_t colon = url.rfind(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (char c : url.substr(0, colon)) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-';
    if (!ok) return false;
  }
  std::string_view port = url.substr(colon + 1);
  // Five digits at most keep std::stoi from overflowing; "99999" still parses and is then refused
  // by the range check.
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  int number = std::stoi(std::string(port));
  return number >= 1 && number <= 65535;
}

// A node is named as orv init names it, so a name can never be a path, "ORVCREATE.DIR" or
// "0.0.0.0".
bool ValidNode(const std::string& node) { return nats_names::ValidToken(node); }

std::vector<std::string> LivingNodes(Engine& engine) {
  int64_t now = engine.pc.os.WallNanoseconds();
  std::vector<std::string> living;
  for (const std::string& node : engine.transport.Nodes()) {
    if (engine.transport.Alive(node, now, kAliveForNs)) living.push_back(node);
  }
  return living;
}

// The command has been carried out: an answer whose inbox is full is not worth doing it again
// for, and is dropped with a record.
std::string DeliverAnswer(Engine& engine, const std::string& text) {
  try {
    return DeliverToApplication(engine, engine.transport.node(), text);
  } catch (const InboxFull& e) {
    // The exception becomes a reason in text, so the callers need one test only: an empty string
    // means delivered. Other exceptions pass through.
    return e.what();
  }
}

// Puts the application's name before the text, as in "App: Status". Return skips this step and
// hands its text on unchanged.
void Answer(Engine& engine, const std::string& app, const std::string& text) {
  std::string why = DeliverAnswer(engine, app + ": " + text);
  if (!why.empty()) LogEngine(engine, "Shell: could not answer [" + app + "]: " + why);
}

void UseServers(Engine& engine, const std::string& parameter) {
  std::vector<std::string> servers = text::Split(parameter, ',');
  // One bad entry refuses the whole list, before the transport is touched.
  if (!std::all_of(servers.begin(), servers.end(), ValidServer)) {
    LogEngine(engine, "Shell: refused IP [" + parameter + "]: not nats://host:port[,...]");
    return;
  }
  try {
    // Two ways to fail: false means the cluster uses a spool and has no servers to change, while a
    // system_error means the servers did not answer. Both leave the stored settings as they were.
    if (!engine.transport.MoveToServers(servers)) {
      LogEngine(engine, "Shell: IP is not applicable: this node's cluster meets in a spool");
      return;
    }
  } catch (const std::system_error& e) {
    LogEngine(engine, "Shell: the servers [" + parameter + "] did not answer, staying with " +
                          engine.transport.Describe() + ": " + e.what());
    return;
  }
  // Kept only once they answered, so that a restarted engine never starts on servers it cannot
  // reach.
  if (std::optional<NatsSettings> settings = LoadNatsSettings(engine.pc)) {
    // Only the server list is replaced; the other loaded settings are stored back as they were.
    settings->servers = servers;
    StoreNatsSettings(engine.pc, *settings);
  }
  // Comes after the move, so the node joins on the new servers and a failed move does not touch
  // its membership.
  engine.transport.Join();
  KeepMembership(engine, true);
  LogEngine(engine, "Shell: moved to " + engine.transport.Describe());
}

// The unnamed parameter only fits the signature that Command asks for; text after the comma is
// ignored, as in SendId and SendIdList.
void Synchronize(Engine& engine, const std::string&) {
  engine.transport.ForgetNodeList();
  KeepMembership(engine, true);
  LogEngine(engine, "Shell: synchronized the cluster nodes");
}

void SendId(Engine& engine, const std::string&) {
  engine.transport.Join();
  engine.transport.Beat();
  LogEngine(engine, "Shell: announced [" + engine.transport.node() + "]");
}

void SendIdList(Engine& engine, const std::string&) {
  std::vector<std::string> living = LivingNodes(engine);
  LogEngine(engine, "Shell: living nodes [" + text::Join(living, ", ") + "]");
  // Nodes A and B give "ID List", then "A" and "B" on lines of their own.
  std::string answer = "ID List";
  for (const std::string& node : living) answer += "\r\n" + node;
  Answer(engine, kShellApplication, answer);
}

// The databank of a node in the cluster nodes folder; empty, and logged, when it cannot be one.
std::string NodeDatabank(Engine& engine, const std::string& node) {
  // Must come before the name is joined to the folder: AddNode and RemoveNode write to whatever
  // path this function returns.
  if (!ValidNode(node)) {
    LogEngine(engine, "Shell: refused the node name [" + node.substr(0, 80) + "]");
    return {};
  }
  std::string folder = Pathbook(engine, "ORVC Cluster Nodes");
  if (folder.empty()) LogEngine(engine, "Shell: C:\\Pathbook names no cluster nodes folder");
  return folder.empty() ? std::string{} : folder + "\\" + node;
}

void AddNode(Engine& engine, const std::string& node) {
  std::string databank = NodeDatabank(engine, node);
  if (databank.empty()) return;
  databank::EnsureDatabank(engine.pc.db, databank);
  LogEngine(engine, "Shell: listed the node [" + node + "]");
}

// The node's databank stays in the folder and only its INTERNAL FLAG changes. For a node without a
// databank nothing is written.
void RemoveNode(Engine& engine, const std::string& node) {
  std::string databank = NodeDatabank(engine, node);
  if (databank.empty()) return;
  if (!engine.pc.os.IsFile(databank)) {
    LogEngine(engine, "Shell: the node [" + node + "] is not listed");
    return;
  }
  databank::Set(engine.pc.db, databank, "INTERNAL FLAG", "DELETED!");
  LogEngine(engine, "Shell: marked the node [" + node + "] DELETED!");
}

void Status(Engine& engine, const std::string& app) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {"Node", engine.transport.node()},
      {"Transport", engine.transport.Describe()},
      {"Living nodes", std::to_string(LivingNodes(engine).size())},
      {"Messages waiting", std::to_string(engine.transport.Waiting().size())},
      {"Messages failing", std::to_string(engine.delivery.failing.size())},
      {"Messages set aside", std::to_string(engine.messages_set_aside)},
      {"Running since",
       databank::DateText(engine.started) + " " + databank::TimeText(engine.started)},
  };
  std::string answer = "Status";
  for (const auto& [name, value] : lines) answer += "\r\n" + name + " = " + value;
  Answer(engine, app.empty() ? kShellApplication : app, answer);
}

void Return(Engine& engine, const std::string& text) {
  std::string why = DeliverAnswer(engine, text);
  if (!why.empty()) LogEngine(engine, "Shell: could not return [" + text + "]: " + why);
}

// Listed in kCommands so that the command is logged as not supported instead of unknown.
void OrvPlug(Engine& engine, const std::string& parameter) {
  LogEngine(engine, "Shell: ORV Plug [" + parameter.substr(0, 80) + "] is not supported");
}

// What each command does, in the order of their numbers.
using CommandRun = void (*)(Engine& engine, const std::string& parameter);
constexpr CommandRun kRuns[] = {UseServers, Synchronize, SendId, SendIdList, AddNode,
                                RemoveNode, Status,      Return, OrvPlug};
static_assert(std::size(kRuns) == messaging::kShellCommandCount);

}  // namespace

void ShellCommand(Engine& engine, const std::string& source, const std::string& command) {
  size_t comma = command.find(',');
  std::string name = command.substr(0, comma);
  std::string parameter = comma == std::string::npos
                              ? std::string{}
                              : std::string(text::Trim(command.substr(comma + 1)));
  if (int number = messaging::ShellCommandNumber(name)) {
    LogEngine(engine, "Shell command from [" + source + "]: " + command.substr(0, 200));
    kRuns[number - 1](engine, parameter);
    return;
  }
  LogEngine(engine, "Shell: unknown command from [" + source + "]: " + command.substr(0, 200));
}

}  // namespace engine
