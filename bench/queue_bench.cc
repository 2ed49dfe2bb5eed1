// Draining a queue one DeleteTopEntry at a time: each call moves the file aside and writes the
// rest back, so the cost of a drain grows with the square of the number of waiting entries. The
// ratios at the end show that growth between 10, 100 and 1000 entries.
#include <benchmark/benchmark.h>

#include <string>

#include "interface_files/interface_paths.h"
#include "interface_files/queue.h"
#include "ratio_reporter.h"
#include "support/temp_prefix.h"

namespace {

constexpr const char* kQueue = "C:\\Net\\inbox.POF";

std::string QueueBytes(int entries) {
  std::string bytes;
  for (int i = 0; i < entries; ++i) {
    bytes +=
        "--- Entry by CFP Default on 11-12-2005 19:16:05.5703125\r\n"
        "SET SOURCE = PC" +
        std::to_string(i % 7) + "\r\nItem, orv://PC1/C:\\Music\\Track " + std::to_string(i) +
        ".mp3,A track,4096,11-12-2005\r\n";
  }
  return bytes;
}

void BM_DrainQueue(benchmark::State& state) {
  int entries = static_cast<int>(state.range(0));
  testing_support::TempPrefix p;
  p.os().CreateFolders("C:\\Net");
  interface_files::InitInterfaceAccess(p.files());
  std::string bytes = QueueBytes(entries);
  for (auto _ : state) {
    state.PauseTiming();
    p.Write(kQueue, bytes);
    state.ResumeTiming();
    for (int i = 0; i < entries; ++i) {
      benchmark::DoNotOptimize(interface_files::ReadTopEntry(p.files(), kQueue));
      interface_files::DeleteTopEntry(p.files(), kQueue);
    }
  }
  state.counters["per entry"] = benchmark::Counter(
      static_cast<double>(entries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DrainQueue)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunBenchmarks(
      argc, argv,
      {
          {"drain 100 entries / drain 10", "BM_DrainQueue/100", "BM_DrainQueue/10", ""},
          {"drain 1000 entries / drain 100", "BM_DrainQueue/1000", "BM_DrainQueue/100", ""},
      });
}
