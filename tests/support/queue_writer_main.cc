// A second program for the two-process queue test: appends COUNT entries ("entry 0", "entry 1",
// ...) to a queue of the computer at PREFIX as fast as it can.
#include <iostream>
#include <string>

#include "interface_files/queue.h"
#include "node/computer.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: queue_writer PREFIX QUEUE COUNT\n";
    return 2;
  }
  platform::SystemClock clock;
  platform::Os os(platform::Prefix::Open(argv[1]), "C:\\ORV\\Writer", clock,
                  platform::Environment::Fixed({}));
  node::Computer computer(os);
  int count = std::stoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    interface_files::WriteEntry(computer.files, argv[2], "entry " + std::to_string(i));
  }
  return 0;
}
