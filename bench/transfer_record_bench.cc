// What a long history of transfers costs: `orv get` of a file of this computer, `orv transfers`,
// and an engine's start up to its first transfer done, on a computer that has made 200 transfers
// and on one that has made 20,000, side by side in one run. The history is written as an engine
// that never trimmed its record left it; the first start of the engine trims it (its time is
// shown apart), and the figures are taken after that. The arguments are the two histories' sizes
// (200 and 20000 by default) and the repetitions of each step (9).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/host_files.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  double first_start = 0;  // the start that trims the record it found
  double get = 0;
  double list = 0;
  double start = 0;
  size_t record_bytes = 0;
};

class Computer {
 public:
  Computer(const std::string& root, int history) : prefix_(root + "/PC1") {
    Orv({"init", "--node", "PC1", "--cluster", root + "/spool"});
    testing_support::WriteHostFile(Drive() + "/Music/a.mp3", std::string(4096, 'a'));
    std::filesystem::create_directories(Drive() + "/Downloads");
    std::string record;
    for (int n = 1; n <= history; ++n) {
      std::string id = "Transfer" + std::to_string(n);
      record += id + "=orv://PC2/C:\\Music\\Artist " + std::to_string(n) + "\\Track.mp3\r\n" + id +
                " token=0123456789abcdef0123456789abcdef\r\n" + id + " to=C:\\Downloads\\Track " +
                std::to_string(n) + ".mp3\r\n" + id + " state=done\r\n" + id + " size=9450529\r\n" +
                id + " bytes=9450529\r\n";
    }
    testing_support::WriteHostFile(Record(), record);
  }

  testing_support::ProcessResult Orv(std::vector<std::string> args) const {
    args.insert(args.begin(), {ORV_BINARY, "--prefix", prefix_});
    return testing_support::RunProcess(args);
  }
  // From the engine's launch to a copy it was asked for before it started in place; the engine
  // is stopped after.
  double TimeStart(int copy) const {
    std::string name = "start" + std::to_string(copy) + ".mp3";
    testing_support::WriteHostFile(
        Drive() + "/ORV/ZELK/" + std::to_string(copy),
        "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\nFromName PC1\r\n"
        "FromPath C:\\Music\\a.mp3\r\nToPath C:\\Downloads\\" +
            name + "\r\n");
    Clock::time_point start = Clock::now();
    testing_support::BackgroundProcess engine({ORV_BINARY, "--prefix", prefix_, "engine"});
    while (!std::filesystem::exists(Drive() + "/Downloads/" + name) && Seconds(start) < 60) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Seconds(start);
  }
  double TimeGet(int copy) const {
    Clock::time_point start = Clock::now();
    testing_support::ProcessResult get =
        Orv({"get", "orv://PC1/C:\\Music\\a.mp3", "C:\\Downloads\\get" + std::to_string(copy)});
    double seconds = Seconds(start);
    if (get.status != 0) std::fprintf(stderr, "orv get failed: %s", get.err.c_str());
    return seconds;
  }
  double TimeList() const {
    Clock::time_point start = Clock::now();
    Orv({"transfers"});
    return Seconds(start);
  }
  size_t RecordBytes() const { return testing_support::ReadHostFile(Record()).size(); }

 private:
  std::string Drive() const { return prefix_ + "/drive_c"; }
  std::string Record() const { return Drive() + "/ORV/Engine/Transfers.dat"; }
  std::string prefix_;
};

// The steps of the two computers take turns, so that whatever else the host does weighs on both
// alike.
std::vector<Figures> Measure(const std::vector<int>& histories, int repetitions) {
  std::string root = testing_support::MakeTempFolder();
  std::vector<Figures> figures(histories.size());
  {
    std::vector<std::unique_ptr<Computer>> computers;
    for (size_t i = 0; i < histories.size(); ++i) {
      computers.push_back(std::make_unique<Computer>(root + "/" + std::to_string(i), histories[i]));
      figures[i].first_start = computers[i]->TimeStart(0);
    }
    std::vector<std::vector<double>> gets(histories.size()), lists(histories.size()),
        starts(histories.size());
    for (int r = 1; r <= repetitions; ++r) {
      for (size_t i = 0; i < histories.size(); ++i) {
        gets[i].push_back(computers[i]->TimeGet(r));
        lists[i].push_back(computers[i]->TimeList());
        starts[i].push_back(computers[i]->TimeStart(r));
      }
    }
    for (size_t i = 0; i < histories.size(); ++i) {
      figures[i].get = Median(gets[i]);
      figures[i].list = Median(lists[i]);
      figures[i].start = Median(starts[i]);
      figures[i].record_bytes = computers[i]->RecordBytes();
    }
  }
  testing_support::StopProgramsServing(root);
  testing_support::RemovePrefixFolder(root);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  int few = argc > 1 ? std::atoi(argv[1]) : 200;
  int many = argc > 2 ? std::atoi(argv[2]) : 20000;
  int repetitions = argc > 3 ? std::atoi(argv[3]) : 9;
  std::vector<Figures> figures = Measure({few, many}, repetitions);
  const Figures& small = figures[0];
  const Figures& big = figures[1];
  std::printf("%-44s %12s %12s %7s %s\n", "median of each step",
              (std::to_string(few) + " past").c_str(), (std::to_string(many) + " past").c_str(),
              "ratio", "target");
  auto row = [](const char* label, double a, double b, const char* target) {
    std::printf("%-44s %10.3f s %10.3f s %7.2f %s\n", label, a, b, b / a, target);
  };
  row("orv get of a file of this computer", small.get, big.get, "<= 1.5");
  row("orv transfers", small.list, big.list, "<= 1.5");
  row("engine start to its first transfer done", small.start, big.start, "<= 1.5");
  row("first start, trimming the record it found", small.first_start, big.first_start, "");
  std::printf("%-44s %10zu B %10zu B\n", "record after the first start", small.record_bytes,
              big.record_bytes);
  return 0;
}
