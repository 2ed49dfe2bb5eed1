// A computer of a small cluster with the search program on it, for tests of the window model:
// its C:\Pathbook names the engine's queues, the cluster nodes folder, the data variables and the
// system information databanks, and its STATUS names its Local ID.
#pragma once

#include <string>
#include <vector>

#include "nimbo/tray.h"
#include "support/temp_prefix.h"
#include "nimbo/nimbo.h"

namespace testing_support {

class RecordingTray : public desktop::TrayShell {
 public:
  void Add(const desktop::TrayIconRecord& record) override;
  void Delete(const desktop::TrayIconRecord& record) override;
  std::vector<std::string> calls;  // "add <tip>" and "delete"
  bool shown = false;
};

inline constexpr const char* kPostOffice = "C:\\Net\\PO.POF";
inline constexpr const char* kInbox = "C:\\Net\\Nimbo.POF";
inline constexpr const char* kDataVariables = "C:\\Net\\Data.dat";

class NimboComputer {
 public:
  explicit NimboComputer(const std::string& id = "PC1",
                         const std::vector<std::string>& nodes = {"PC1", "PC2"});

  TempPrefix p;
  RecordingTray tray;
  window::Nimbo nimbo;
  window::Window& w() { return nimbo.w; }

  void Load();
  // Takes every envelope out of the post office, giving each one's second line ("SENDTO [PC2]
  // Nimbo: Return, 12", "DO ...").
  std::vector<std::string> TakeSent();
  // Puts a message into the program's inbox as the engine does.
  void Deliver(const std::string& from, const std::string& text);
  std::string Read(const std::string& databank, const std::string& key);
  void Write(const std::string& databank, const std::string& key, const std::string& value);
};

}  // namespace testing_support
