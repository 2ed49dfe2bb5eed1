/*
 * Keeps one computer per process in a function-local static, and Fresh runs Reset on it before
 * handing it out. Reset destroys the modules, empties drive_c, writes the starting files and then
 * builds the modules anew. References obtained through pc, engine or other must therefore not be
 * kept across a call to Fresh.
 */
#include "fuzz/fuzz_computer.h"

#include <filesystem>

namespace fuzzing {
namespace {

constexpr const char* kPathbook =
    "Temporary path=C:\\TEMP\r\n"
    "STATUS=C:\\STATUS\r\n"
    "ORVC Data variables=C:\\Net\\Data.dat\r\n"
    "Nimbo file data=C:\\Net\\Nimbo.dat\r\n"
    "System Information=C:\\Net\\Info.dat\r\n"
    "ORVC Transfers=C:\\Net\\Transfers.dat\r\n"
    "ORVC PO Input=C:\\Net\\PO.POF\r\n"
    "Nimbo interface=C:\\Net\\Nimbo.POF\r\n"
    "ZELK_COMM=C:\\ZELK\r\n"
    "ORVC Shared folder=C:\\Shared\r\n"
    "ORVC Cluster Nodes=C:\\Net\\Nodes\r\n";

}  // namespace

FuzzComputer::FuzzComputer() : prefix_({{"TEMP", "C:\\TEMP"}}, "C:\\ORV\\Engine") {
  std::filesystem::remove(prefix_.root() + "/dosdevices/z:");
}

void FuzzComputer::Reset() {
  // The engine was built on the values inside pc_ and spool_, so it is destroyed before them.
  engine_.reset();
  other_.reset();
  spool_.reset();
  pc_.reset();
  for (const auto& entry : std::filesystem::directory_iterator(prefix_.root() + "/drive_c")) {
    std::filesystem::remove_all(entry.path());
  }
  platform::Os& os = prefix_.os();
  for (const char* folder :
       {"C:\\ORV\\Engine", "C:\\TEMP", "C:\\Net", "C:\\Net\\Nodes", "C:\\ZELK", "C:\\Shared"}) {
    os.CreateFolders(folder);
  }
  prefix_.Write("C:\\Pathbook", kPathbook);
  prefix_.Write("C:\\STATUS", "Local ID=PC1\r\n");
  prefix_.Write("C:\\Shared\\a.txt", "offered");
  // PC1 here, in STATUS and in the spool's constructor must stay the same name.
  prefix_.Write("C:\\Net\\Nimbo.dat",
                "FileName1=orv://PC1/C:\\Shared\\a.txt\r\nDescribtion1=A text\r\n");
  pc_.emplace(os);
  spool_.emplace(os, "C:\\Spool", "PC1");
  other_.emplace(os, "C:\\Spool", "PC2");
  spool_->Join();
  other_->Join();
  engine_.emplace(*pc_, *spool_);
}

FuzzComputer& Fresh() {
  static FuzzComputer computer;
  computer.Reset();
  return computer;
}

}  // namespace fuzzing
