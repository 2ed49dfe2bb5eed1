#include "support/nimbo_computer.h"

#include "databank/entries.h"
#include "interface_files/queue.h"
#include "nimbo/startup.h"

namespace testing_support {

void RecordingTray::Add(const desktop::TrayIconRecord& record) {
  calls.push_back("add " + record.Tip());
  shown = true;
}

void RecordingTray::Delete(const desktop::TrayIconRecord&) {
  calls.push_back("delete");
  shown = false;
}

// The model is constructed before the Pathbook, STATUS and node files are written; Load is a
// separate step, which leaves a test room to change them first.
NimboComputer::NimboComputer(const std::string& id, const std::vector<std::string>& nodes)
    : p(std::map<std::string, std::string>{{"TEMP", "C:\\TEMP"}}, "C:\\ORV\\Nimbo"),
      nimbo(p.computer(), tray) {
  p.os().CreateFolders("C:\\Net");
  p.os().CreateFolders("C:\\Nodes");
  p.Write("C:\\Pathbook",
          "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nORVC PO Input=C:\\Net\\PO.POF\r\n"
          "Nimbo interface=C:\\Net\\Nimbo.POF\r\nORVC Cluster Nodes=C:\\Nodes\r\n"
          "ORVC Data variables=C:\\Net\\Data.dat\r\nSystem Information=C:\\SysInfo.dat\r\n");
  p.Write("C:\\STATUS", "Local ID=" + id + "\r\n");
  for (const std::string& node : nodes)
    p.Write("C:\\Nodes\\" + node, "INTERNAL FLAG = EXISTS!\r\n");
}

void NimboComputer::Load() { window::LoadWindow(nimbo); }

std::vector<std::string> NimboComputer::TakeSent() {
  std::vector<std::string> sent;
  for (;;) {
    std::string entry = interface_files::ReadTopEntry(p.files(), kPostOffice);
    // An empty entry marks the end of the queue, so the texts come out in the order they were
    // taken from the top.
    if (entry.empty()) return sent;
    interface_files::DeleteTopEntry(p.files(), kPostOffice);
    size_t second = entry.find("\r\n") + 2;
    // Drops the first line and the final line end. For A, CR LF, DO, CR LF (7 characters), second
    // is 3 and the length is 7 - 3 - 2 = 2, giving DO.
    sent.push_back(entry.substr(second, entry.size() - second - 2));
  }
}

void NimboComputer::Deliver(const std::string& from, const std::string& text) {
  interface_files::WriteEntry(p.files(), kInbox, "SET SOURCE = " + from + "\r\n" + text);
}

std::string NimboComputer::Read(const std::string& databank, const std::string& key) {
  return databank::Query(p.db(), databank, key);
}

void NimboComputer::Write(const std::string& databank, const std::string& key,
                          const std::string& value) {
  databank::Set(p.db(), databank, key, value);
}

}  // namespace testing_support
