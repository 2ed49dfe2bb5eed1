// A search of a big local collection: one computer with its engine on a spool folder, sharing
// 10,000 files; its window (the model, in this process) searches for a text that no entry holds,
// from "[find]" until the search service reports the search complete. Printed beside one
// read of the collection's databank file, the least any search of it must do.
// The arguments are the number of searches (10 by default) and of entries (10,000 by default).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "node/computer.h"
#include "support/host_files.h"
#include "support/process.h"
#include "nimbo_headless/headless_desktop.h"
#include "nimbo/lifecycle.h"
#include "nimbo/search.h"
#include "nimbo/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One read of the whole file into memory; gives the bytes read.
size_t ReadWhole(const std::string& host) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  ::fstat(fd, &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  ssize_t n = ::read(fd, bytes.data(), bytes.size());
  ::close(fd);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// The collection as the window and the organizer write it.
std::string CollectionBytes(int entries) {
  std::string bytes;
  for (int n = 1; n <= entries; ++n) {
    std::string number = std::to_string(n);
    bytes += "FileName" + number + "=orv://PC1/C:\\Music\\Artist " + number + "\\Track " + number +
             ".mp3\r\nDescribtion" + number + "=Audio\r\nSize" + number + "=4096\r\nModified" +
             number + "=01-Apr-2005\r\n";
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int searches = argc > 1 ? std::atoi(argv[1]) : 10;
  int entries = argc > 2 ? std::atoi(argv[2]) : 10000;
  if (searches < 1 || entries < 1) {
    std::fprintf(stderr, "usage: collection_search_bench [SEARCHES [ENTRIES]]\n");
    return 2;
  }
  std::string root = testing_support::MakeTempFolder();
  std::string prefix = root + "/PC1";
  testing_support::RunProcess(
      {ORV_BINARY, "--prefix", prefix, "init", "--node", "PC1", "--cluster", root + "/spool"});
  std::string collection = prefix + "/drive_c/ORV/Nimbo/Nimbo.dat";
  testing_support::WriteHostFile(collection, CollectionBytes(entries));

  double search_ms = -1;
  int incomplete = 0;
  {
    testing_support::BackgroundProcess engine({ORV_BINARY, "--prefix", prefix, "engine"});
    // The window searches the nodes it knows: PC1 once its engine has joined.
    std::string joined = prefix + "/drive_c/ORV/Cluster/Nodes/PC1";
    for (int i = 0; i < 500 && testing_support::ReadHostFile(joined).find("EXISTS!") ==
                                   std::string::npos;
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    platform::SystemClock clock;
    std::ostringstream boxes;
    platform::Os os(platform::Prefix::Open(prefix), "C:\\ORV\\Nimbo", clock,
                    platform::Environment::Fixed({}));
    node::Computer pc(os);
    ui_headless::HeadlessDesktop desktop(boxes);
    os.SetDesktop(desktop);
    window::Nimbo nimbo(pc, desktop);
    desktop.Attach(nimbo);
    window::LoadWindow(nimbo);
    std::vector<double> times;
    for (int i = 0; i < searches; ++i) {
      desktop.RunFor(std::chrono::milliseconds(100));
      // A text that no entry holds: the service reads the whole collection, and no item that comes
      // after the completion can change the label in the meantime.
      nimbo.w.tSearchFor.text = "Track " + std::to_string(entries + 1 + i) + ".mp3";
      Clock::time_point start = Clock::now();
      window::OnFindClick(nimbo);
      while (!nimbo.w.lStats.caption.starts_with("Finnished searching!") &&
             Clock::now() - start < std::chrono::seconds(30)) {
        desktop.RunFor(std::chrono::milliseconds(1));
      }
      if (!nimbo.w.lStats.caption.starts_with("Finnished searching!")) ++incomplete;
      times.push_back(MillisecondsSince(start));
    }
    window::UnloadWindow(nimbo);
    search_ms = Median(times);
  }

  std::vector<double> reads;
  for (int i = 0; i < 100; ++i) {
    Clock::time_point start = Clock::now();
    if (ReadWhole(collection) == 0) return 1;
    reads.push_back(MillisecondsSince(start));
  }
  double read_ms = Median(reads);
  testing_support::RemovePrefixFolder(root);

  std::printf("a search of a collection of %d entries (%zu KiB), median of %d:\n", entries,
              CollectionBytes(entries).size() / 1024, searches);
  std::printf("  \"[find]\" to the search complete   %9.2f ms%s\n", search_ms,
              incomplete > 0 ? "  (INCOMPLETE)" : "");
  std::printf("  one read of the databank file     %9.3f ms\n", read_ms);
  std::printf("  ratio                             %9.1f\n", search_ms / read_ms);
  return incomplete == 0 ? 0 : 1;
}
