/*
 * Records iteration times while the console table is printed, then divides them pair by pair.
 * RunBenchmarks runs the benchmarks through the reporter first, since PrintRatios reads what that
 * run stored.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace bench_support {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // Adjusted time is in the run's own unit and the multiplier is units per second: 2.5 ms / 1e3
    // * 1e9 = 2,500,000 ns. A repeated name keeps its last run.
    nanoseconds_[run.benchmark_name()] =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
  }
  ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Nanoseconds(const std::string& name) const {
  auto it = nanoseconds_.find(name);
  return it == nanoseconds_.end() ? 0 : it->second;
}

void PrintRatios(const RatioReporter& reporter, const std::vector<Ratio>& ratios) {
  std::printf("\n%-46s %10s %10s %8s  %s\n", "ratio", "ns", "vs ns", "ratio", "target");
  for (const Ratio& r : ratios) {
    double a = reporter.Nanoseconds(r.numerator);
    double b = reporter.Nanoseconds(r.denominator);
    // A benchmark left out by a filter reads as 0, so its pair is skipped.
    if (a == 0 || b == 0) continue;
    std::printf("%-46s %10.0f %10.0f %8.2f  %s\n", r.label.c_str(), a, b, a / b, r.target.c_str());
  }
}

int RunBenchmarks(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter, ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support
