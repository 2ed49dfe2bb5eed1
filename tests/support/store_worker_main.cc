// A program of the stress and crash tests: works on a databank or a queue of the computer at
// PREFIX the way the programs of the installation do, so that several of it (or one killed at a
// random moment) can be checked for lost, doubled and torn data.
//
//   store_worker PREFIX rewrite DATABANK ID COUNT   COUNT values, ever longer, under 10 keys of
//                                                   its own (W<ID>-0 ... W<ID>-9): each a rewrite
//   store_worker PREFIX serials DATABANK ID COUNT   COUNT serial appends of "<ID>-<i>" to Item
//   store_worker PREFIX read DATABANK KEY STOPFILE  reads KEY (no caches) until STOPFILE exists;
//                                                   prints "reads N empty M"
//   store_worker PREFIX write QUEUE ID COUNT        appends COUNT entries "<ID> <i>" to the queue
//   store_worker PREFIX pop QUEUE COUNT             takes COUNT entries off the queue (0: until
//                                                   killed), printing each one's text on a line
//                                                   (its lines joined by " | ") before it
//                                                   removes it
#include <iostream>
#include <string>
#include <thread>

#include "databank/entries.h"
#include "databank/serials.h"
#include "interface_files/queue.h"
#include "node/computer.h"
#include "support/growing_value.h"

namespace {

int Usage() {
  std::cerr << "usage: store_worker PREFIX (rewrite|serials) DATABANK ID COUNT\n"
               "       store_worker PREFIX read DATABANK KEY STOPFILE\n"
               "       store_worker PREFIX write QUEUE ID COUNT\n"
               "       store_worker PREFIX pop QUEUE COUNT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  std::string mode = argv[2];
  platform::SystemClock clock;
  platform::Os os(platform::Prefix::Open(argv[1]), "C:\\ORV\\Worker", clock,
                  platform::Environment::Fixed({}));
  node::Computer pc(os);
  pc.db.WriteCachesOff = true;
  if ((mode == "rewrite" || mode == "serials") && argc == 6) {
    std::string id = argv[4];
    int count = std::stoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      if (mode == "rewrite") {
        databank::Set(pc.db, argv[3], "W" + id + "-" + std::to_string(i % 10),
                      testing_support::GrowingValue(i));
      } else {
        databank::AppendSerial(pc.db, argv[3], "Item", id + "-" + std::to_string(i));
      }
    }
    return 0;
  }
  if (mode == "read" && argc == 6) {
    pc.db.CachesOff = true;
    long reads = 0;
    long empty = 0;
    while (!os.Exists(argv[5])) {
      ++reads;
      if (databank::Query(pc.db, argv[3], argv[4]).empty()) ++empty;
    }
    std::cout << "reads " << reads << " empty " << empty << std::endl;
    return 0;
  }
  if (mode == "write" && argc == 6) {
    int count = std::stoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      interface_files::WriteEntry(pc.files, argv[3],
                                  std::string(argv[4]) + " " + std::to_string(i));
    }
    return 0;
  }
  if (mode == "pop" && argc == 5) {
    long wanted = std::stol(argv[4]);
    for (long popped = 0; wanted == 0 || popped < wanted;) {
      std::string entry = interface_files::ReadTopEntry(pc.files, argv[3]);
      if (entry.empty()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      // One line for each entry: its lines joined by " | ".
      if (entry.ends_with("\r\n")) entry.resize(entry.size() - 2);
      for (size_t at; (at = entry.find("\r\n")) != std::string::npos;) entry.replace(at, 2, " | ");
      std::cout << entry << std::endl;
      interface_files::DeleteTopEntry(pc.files, argv[3]);
      ++popped;
    }
    return 0;
  }
  return Usage();
}
