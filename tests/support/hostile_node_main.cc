// A node of the tests that serves files as a hostile or broken peer would: it joins a cluster's
// spool as a node of its own, beats its heartbeat like an engine (so the others count it living;
// SIGSTOP freezes it, SIGKILL ends it) and answers each fetch as the answers file says at that
// moment, so that a test may change its mind half-way.
//
//   hostile_node --spool HOST_SPOOL_FOLDER --node NAME --answers HOST_FILE
//
// The answers file holds key=value lines:
//   bytes=HOST_PATH  the file whose bytes it serves for whatever path is asked (none: refused)
//   size=N           the size every chunk announces (default: the file's)
//   stop=N           sends only the bytes before N and marks the end there, as a file's last
//                    chunk does, with the checksum of those bytes
//   silent=1         answers nothing at all
//   refuse=REASON    answers with a refusal giving the reason
// Each fetch taken is appended to HOST_FILE.log as a line "fetch PATH OFFSET". Its own computer
// (a prefix it needs for the spool's paths) is HOST_FILE.prefix.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "engine/checksum.h"
#include "engine/file_chunks.h"
#include "engine/membership.h"
#include "engine/transport/spool.h"
#include "platform/process_info.h"

namespace {

using Answers = std::map<std::string, std::string>;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Answers ReadAnswers(const std::string& path) {
  Answers answers;
  std::istringstream lines(ReadWhole(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (equals != std::string::npos) answers[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return answers;
}

int64_t Number(const Answers& answers, const std::string& key, int64_t otherwise) {
  auto it = answers.find(key);
  return it == answers.end() ? otherwise : std::stoll(it->second);
}

std::string Header(const engine::SpoolMessage& message, const std::string& name) {
  auto it = message.headers.find(name);
  return it == message.headers.end() ? std::string{} : it->second;
}

// Sends the window of chunks from the offset, as an engine would, but with what the answers say.
void Serve(engine::Spool& spool, const engine::SpoolMessage& fetch, const Answers& answers) {
  auto answer = [&](engine::MessageKind kind, std::map<std::string, std::string> headers,
                    std::string body) {
    headers["Transfer"] = Header(fetch, "Transfer");
    headers["Token"] = Header(fetch, "Token");
    spool.Send(fetch.from, {kind, "", std::move(headers), std::move(body)});
  };
  if (answers.contains("silent")) return;
  if (answers.contains("refuse") || !answers.contains("bytes")) {
    answer(engine::MessageKind::kRefused,
           {{"Reason", answers.contains("refuse") ? answers.at("refuse") : "no file"}}, "");
    return;
  }
  std::string content = ReadWhole(answers.at("bytes"));
  int64_t size = Number(answers, "size", static_cast<int64_t>(content.size()));
  int64_t stop = Number(answers, "stop", size);
  int64_t offset = std::stoll("0" + Header(fetch, "Offset"));
  // What it has to give: the bytes it holds, never past the end it marks or announces.
  int64_t end =
      std::min({size, stop, static_cast<int64_t>(content.size()), offset + engine::kWindowBytes});
  if (offset > static_cast<int64_t>(content.size())) return;
  // Past what it has to give and short of the end it marks, it falls silent.
  if (offset >= end && offset != std::min(size, stop)) return;
  int64_t position = offset;
  do {
    int64_t length = std::min(engine::kChunkBytes, end - position);
    std::map<std::string, std::string> headers{{"Offset", std::to_string(position)},
                                               {"Size", std::to_string(size)}};
    std::string body = content.substr(static_cast<size_t>(position), static_cast<size_t>(length));
    position += length;
    if (position == std::min(size, stop)) {
      headers["Checksum"] = engine::ChecksumText(std::string_view(content).substr(0, position));
    }
    answer(engine::MessageKind::kChunk, std::move(headers), std::move(body));
  } while (position < end);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  if (argc != 7 || !args.contains("--spool") || !args.contains("--node") ||
      !args.contains("--answers")) {
    std::cerr << "usage: hostile_node --spool HOST_SPOOL_FOLDER --node NAME --answers HOST_FILE\n";
    return 2;
  }
  const std::string answers_file = args["--answers"];
  platform::SystemClock clock;
  platform::Os os(platform::Prefix::Open(answers_file + ".prefix"), "C:\\ORV\\Hostile", clock,
                  platform::Environment::Fixed({}));
  std::optional<std::string> spool_folder = os.VirtualPathOf(args["--spool"]);
  if (!spool_folder) {
    std::cerr << "hostile_node: the spool " << args["--spool"] << " lies on no drive\n";
    return 2;
  }
  engine::Spool spool(os, *spool_folder, args["--node"]);
  spool.Join();
  std::ofstream log(answers_file + ".log", std::ios::app);
  int64_t beaten = 0;
  for (;;) {
    int64_t now = os.WallNanoseconds();
    if (now - beaten >= engine::kBeatEveryNs) {
      spool.Beat();
      beaten = now;
    }
    for (const std::string& name : spool.Waiting()) {
      std::string problem;
      std::optional<engine::SpoolMessage> message = spool.Read(name, problem);
      spool.Remove(name);
      if (!message || message->kind != engine::MessageKind::kFetch) continue;
      log << "fetch " << Header(*message, "Path") << " " << Header(*message, "Offset") << std::endl;
      Serve(spool, *message, ReadAnswers(answers_file));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
