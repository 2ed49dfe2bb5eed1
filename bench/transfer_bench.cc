// A download between two computers on this host, each running its engine, against `cp` of the
// same file: the time from the request in PC1's ZELK folder to the whole file in place, beside
// the time the plain copy takes. The argument is the file's size in MiB (100 by default).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/host_files.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t HostFileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int64_t mib = argc > 1 ? std::atoll(argv[1]) : 100;
  int64_t size = mib * 1024 * 1024;
  std::string root = testing_support::MakeTempFolder();
  for (const char* node : {"PC1", "PC2"}) {
    testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/" + node, "init", "--node", node,
                                 "--cluster", root + "/spool"});
  }
  std::string source = root + "/PC2/drive_c/Music/big.bin";
  std::string file(static_cast<size_t>(size), '\0');
  for (int64_t i = 0; i < size; ++i) file[i] = static_cast<char>((i * 7919) >> 5);
  testing_support::WriteHostFile(source, file);
  file.clear();
  testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/PC2", "db", "set",
                               "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName1",
                               "orv://PC2/C:\\Music\\big.bin"});
  testing_support::WriteHostFile(root + "/PC1/drive_c/Downloads/.keep", "");

  // The plain copy, with the source in the page cache as it is for the engines.
  Clock::time_point start = Clock::now();
  testing_support::RunProcess({"cp", source, root + "/copy.bin"});
  double copy_s = Seconds(start);

  std::vector<testing_support::BackgroundProcess> engines;
  for (const char* node : {"PC1", "PC2"}) {
    engines.emplace_back(
        std::vector<std::string>{ORV_BINARY, "--prefix", root + "/" + node, "engine"});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  std::string arrived = root + "/PC1/drive_c/Downloads/big.bin";
  start = Clock::now();
  testing_support::WriteHostFile(
      root + "/PC1/drive_c/ORV/ZELK/1",
      "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\nFromName PC2\r\n"
      "FromPath C:\\Music\\big.bin\r\nToPath C:\\Downloads\\big.bin\r\n");
  while (HostFileSize(arrived) != size && Seconds(start) < 600) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  double transfer_s = Seconds(start);
  bool whole = HostFileSize(arrived) == size;
  engines.clear();
  testing_support::RemovePrefixFolder(root);

  std::printf("a %lld MiB file from PC2 to PC1:\n", static_cast<long long>(mib));
  std::printf("  engines on the spool %8.3f s  %7.1f MiB/s%s\n", transfer_s, mib / transfer_s,
              whole ? "" : "  (DID NOT ARRIVE)");
  std::printf("  cp                   %8.3f s  %7.1f MiB/s\n", copy_s, mib / copy_s);
  std::printf("  ratio engines/cp     %8.1f\n", transfer_s / copy_s);
  return whole ? 0 : 1;
}
