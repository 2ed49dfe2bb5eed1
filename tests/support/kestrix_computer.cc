#include "support/kestrix_computer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "databank/entries.h"

namespace testing_support {

KestrixComputer::KestrixComputer()
    : p(std::map<std::string, std::string>{{"TEMP", "C:\\TEMP"}}, kestrix::kProgramFolder),
      kestrix(p.computer()) {
  // tzset makes the C library take up the new zone, which then holds for the whole test process.
  setenv("TZ", "UTC", 1);
  tzset();
  for (const char* folder : {"C:\\ORV\\Nimbo", "C:\\ORV\\Engine", kZelk}) {
    p.os().CreateFolders(folder);
  }
  p.Write("C:\\Pathbook", std::string("Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n") +
                              "Nimbo file data=" + kCollection + "\r\nORVC Transfers=" +
                              kTransfers + "\r\nZELK_COMM=" + kZelk + "\r\n");
  p.Write("C:\\STATUS", "Local ID=PC1\r\n");
}

void KestrixComputer::WriteFile(const std::string& path, const std::string& bytes, int64_t date) {
  p.Write(path, bytes);
  timespec times[2] = {{static_cast<time_t>(date), 0}, {static_cast<time_t>(date), 0}};
  utimensat(AT_FDCWD, p.os().HostPath(path).c_str(), times, 0);
}

void KestrixComputer::Record(const std::string& id, const std::string& field,
                             const std::string& value) {
  Record(id, {{field, value}});
}

void KestrixComputer::Record(const std::string& id, const TransferFields& fields) {
  WriteTransferRecord(p.db(), kTransfers, id, fields);
}

void KestrixComputer::RecordDownload(const std::string& id, const std::string& name,
                                     const std::string& state) {
  Record(
      id,
      {{"", "orv://PC2/C:\\Music\\" + name}, {" to", "C:\\Downloads\\" + name}, {" state", state}});
}

std::string KestrixComputer::Recorded(const std::string& id, const std::string& field) {
  return databank::Query(p.db(), kTransfers, TransferKey(id, field));
}

}  // namespace testing_support
