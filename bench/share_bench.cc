// Sharing a folder tree against what a user would compare it with: a plain walk of the same tree
// with std::filesystem (names only, then with a stat of each file for the size and date that
// sharing must learn too), and the collection written one Set per key, as a script would with
// orv db. All in one run, printed as ratios at the end.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "databank/entries.h"
#include "databank/serials.h"
#include "ratio_reporter.h"
#include "sharing/shared_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

constexpr const char* kTree = "C:\\Tree";
constexpr const char* kCollection = "C:\\ORV\\Nimbo\\Nimbo.dat";

// A computer whose C:\Tree holds `files` files, a hundred to a folder, ten folders to a folder
// above them, as music sorted by artist and album lies.
struct SharingComputer {
  explicit SharingComputer(int files) {
    p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.db().WriteCachesOff = true;  // as in orv and the window
    for (int i = 0; i < files; ++i) {
      p.Write(std::string(kTree) + "\\Artist " + std::to_string(i / 1000) + "\\Album " +
                  std::to_string(i / 100 % 10) + "\\Track " + std::to_string(i) + ".mp3",
              "x");
    }
    host_tree = p.os().HostPath(kTree);
  }
  void Unshare() {
    if (p.Exists(kCollection)) p.os().Remove(kCollection);
  }

  TempPrefix p;
  std::string host_tree;
};

// One computer per size for the whole run: making ten thousand files is not what is measured.
SharingComputer& ComputerWith(int files) {
  static std::map<int, std::unique_ptr<SharingComputer>> made;
  std::unique_ptr<SharingComputer>& computer = made[files];
  if (!computer) computer = std::make_unique<SharingComputer>(files);
  return *computer;
}

void BM_AddShared(benchmark::State& state) {
  SharingComputer& pc = ComputerWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    pc.Unshare();
    state.ResumeTiming();
    sharing::AddOutcome outcome = sharing::AddShared(pc.p.computer(), {kTree}, "Music");
    if (outcome.added != state.range(0)) state.SkipWithError("not every file was added");
  }
}

// Every file shared already: the walk, and a read of the whole collection to find them there.
void BM_AddSharedAgain(benchmark::State& state) {
  SharingComputer& pc = ComputerWith(static_cast<int>(state.range(0)));
  pc.Unshare();
  sharing::AddShared(pc.p.computer(), {kTree}, "Music");
  for (auto _ : state) {
    sharing::AddOutcome outcome = sharing::AddShared(pc.p.computer(), {kTree}, "Music");
    if (outcome.already_shared != state.range(0)) state.SkipWithError("a file was added again");
  }
}

void BM_DirectoryIterator(benchmark::State& state) {
  SharingComputer& pc = ComputerWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int64_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pc.host_tree)) {
      files += entry.is_regular_file() ? 1 : 0;
    }
    if (files != state.range(0)) state.SkipWithError("the walk missed files");
  }
}

// What sharing must learn of each file besides its name: one stat for its size and date.
void BM_DirectoryIteratorWithStat(benchmark::State& state) {
  SharingComputer& pc = ComputerWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pc.host_tree)) {
      struct stat status {};
      if (!entry.is_regular_file() || stat(entry.path().c_str(), &status) != 0) continue;
      bytes += status.st_size;
      benchmark::DoNotOptimize(status.st_mtim);
    }
    if (bytes != state.range(0)) state.SkipWithError("the walk missed files");
  }
}

// The collection as a script writes it, four Sets per file through the databank store.
void BM_SetPerKey(benchmark::State& state) {
  SharingComputer& pc = ComputerWith(static_cast<int>(state.range(0)));
  std::vector<sharing::SharedFile> files = [&] {
    pc.Unshare();
    sharing::AddShared(pc.p.computer(), {kTree}, "Music");
    return sharing::ListShared(pc.p.computer());
  }();
  databank::Store& db = pc.p.db();
  for (auto _ : state) {
    state.PauseTiming();
    pc.Unshare();
    state.ResumeTiming();
    for (const sharing::SharedFile& file : files) {
      std::string n = std::to_string(file.number);
      databank::Set(db, kCollection, "FileName" + n, file.url);
      databank::Set(db, kCollection, "Describtion" + n, file.description);
      databank::Set(db, kCollection, "Size" + n, std::to_string(file.size));
      databank::Set(db, kCollection, "Modified" + n, file.modified);
    }
  }
}

BENCHMARK(BM_AddShared)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSharedAgain)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectoryIterator)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectoryIteratorWithStat)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPerKey)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunBenchmarks(
      argc, argv,
      {
          {"share 10000 files / walk the tree", "BM_AddShared/10000", "BM_DirectoryIterator/10000",
           ""},
          {"share 10000 files / walk with a stat a file", "BM_AddShared/10000",
           "BM_DirectoryIteratorWithStat/10000", ""},
          {"share 10000 shared files / walk, stat a file", "BM_AddSharedAgain/10000",
           "BM_DirectoryIteratorWithStat/10000", ""},
          {"share 100000 files / walk with a stat a file", "BM_AddShared/100000",
           "BM_DirectoryIteratorWithStat/100000", ""},
          {"share 100000 shared files again / share them", "BM_AddSharedAgain/100000",
           "BM_AddShared/100000", ""},
          {"share 10000 files / share 1000", "BM_AddShared/10000", "BM_AddShared/1000", ""},
          {"a Set per key, 1000 files / share 1000", "BM_SetPerKey/1000", "BM_AddShared/1000", ""},
          {"share 100 files / walk with a stat a file", "BM_AddShared/100",
           "BM_DirectoryIteratorWithStat/100", ""},
      });
}
