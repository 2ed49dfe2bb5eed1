// A download between two computers on this host, each running its engine, against `cp` of the
// same file: the time from the request in PC1's ZELK folder to the whole file in place, with the
// computers meeting in a spool folder and on three message servers, beside the time the plain
// copy takes, in the same run. Beside the download over the servers stands the servers' own client
// publishing as many chunk-sized messages between the same nodes on the same servers, one at a
// time and with as many in flight as the engine's window. The argument is the file's size in MiB
// (100 by default).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cluster_transports.h"
#include "engine/transport/nats_publish_window.h"
#include "raw_jetstream.h"
#include "support/host_files.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kNodes = {"PC1", "PC2"};

int64_t HostFileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
  std::optional<double> seconds;  // nothing when the file did not arrive whole
  // The servers' own client, in MiB/s; only over the servers.
  std::optional<double> raw_one_at_a_time;
  std::optional<double> raw_window;
};

// The seconds the download took, or nothing when the file did not arrive whole.
std::optional<double> TimeDownload(const std::string& root, const std::string& file) {
  testing_support::WriteHostFile(root + "/PC2/drive_c/Music/big.bin", file);
  testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/PC2", "db", "set",
                               "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName1",
                               "orv://PC2/C:\\Music\\big.bin"});
  testing_support::WriteHostFile(root + "/PC1/drive_c/Downloads/.keep", "");

  std::vector<testing_support::BackgroundProcess> engines;
  for (const std::string& node : kNodes) {
    engines.emplace_back(
        std::vector<std::string>{ORV_BINARY, "--prefix", root + "/" + node, "engine"});
  }
  if (!cluster_bench::WaitUntilPc1Sees(root, kNodes)) return std::nullopt;
  std::string arrived = root + "/PC1/drive_c/Downloads/big.bin";
  int64_t size = static_cast<int64_t>(file.size());
  Clock::time_point start = Clock::now();
  testing_support::WriteHostFile(
      root + "/PC1/drive_c/ORV/ZELK/1",
      "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\nFromName PC2\r\n"
      "FromPath C:\\Music\\big.bin\r\nToPath C:\\Downloads\\big.bin\r\n");
  while (HostFileSize(arrived) != size && Seconds(start) < 600) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  double seconds = Seconds(start);
  if (HostFileSize(arrived) != size) return std::nullopt;
  return seconds;
}

Figures Measure(const std::string& root, const std::string& file,
                const cluster_bench::TransportArguments& transport) {
  for (const std::string& node : kNodes) cluster_bench::InitNode(root, node, transport);
  Figures figures;
  if (std::optional<cluster_bench::ServerLogin> login = cluster_bench::LoginOf(transport("PC2"))) {
    int chunks = static_cast<int>(file.size() / (256 * 1024));
    figures.raw_one_at_a_time = cluster_bench::RawPublishMiBs(*login, "PC2", "PC1", chunks, 1);
    figures.raw_window = cluster_bench::RawPublishMiBs(*login, "PC2", "PC1", chunks,
                                                       engine::NatsPublishWindow::kInFlight);
  }
  figures.seconds = TimeDownload(root, file);
  return figures;
}

void PrintRaw(const char* way, std::optional<double> mib_s) {
  if (mib_s) {
    std::printf("  %-34s %7.1f MiB/s\n", way, *mib_s);
  } else {
    std::printf("  %-34s FAILED\n", way);
  }
}

void Print(const char* way, std::optional<double> seconds, int64_t mib, double copy_s) {
  if (!seconds) {
    std::printf("  %-16s DID NOT ARRIVE\n", way);
    return;
  }
  std::printf("  %-16s %8.3f s  %7.1f MiB/s  ratio to cp %6.1f\n", way, *seconds, mib / *seconds,
              *seconds / copy_s);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t mib = argc > 1 ? std::atoll(argv[1]) : 100;
  int64_t size = mib * 1024 * 1024;
  std::string file(static_cast<size_t>(size), '\0');
  for (int64_t i = 0; i < size; ++i) file[i] = static_cast<char>((i * 7919) >> 5);

  // The plain copy, with the source in the page cache as it is for the engines.
  std::string copy_root = testing_support::MakeTempFolder();
  testing_support::WriteHostFile(copy_root + "/big.bin", file);
  Clock::time_point start = Clock::now();
  testing_support::RunProcess({"cp", copy_root + "/big.bin", copy_root + "/copy.bin"});
  double copy_s = Seconds(start);
  testing_support::RemovePrefixFolder(copy_root);

  auto downloads = cluster_bench::MeasureOverBoth(
      kNodes, [&](const std::string& root, const cluster_bench::TransportArguments& transport) {
        return Measure(root, file, transport);
      });

  std::printf("a %lld MiB file from PC2 to PC1:\n", static_cast<long long>(mib));
  std::printf("  %-16s %8.3f s  %7.1f MiB/s\n", "cp", copy_s, mib / copy_s);
  const std::optional<double>& spool = downloads.spool.seconds;
  Print("spool folder", spool, mib, copy_s);
  if (!downloads.servers) return spool ? 0 : 1;
  const Figures& servers = *downloads.servers;
  Print("message servers", servers.seconds, mib, copy_s);
  if (spool && servers.seconds) {
    std::printf("  ratio servers/spool %.2f\n", *servers.seconds / *spool);
  }
  std::printf("the servers' own client publishing the same chunks, PC2 to PC1:\n");
  PrintRaw("one at a time", servers.raw_one_at_a_time);
  PrintRaw("the engine's window in flight", servers.raw_window);
  std::optional<double> best = std::max(servers.raw_one_at_a_time, servers.raw_window);
  if (servers.seconds && best) {
    std::printf("  download / best raw %.2f  goal >= 0.7\n", mib / *servers.seconds / *best);
  }
  return spool && servers.seconds ? 0 : 1;
}
