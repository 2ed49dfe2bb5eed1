// A console reporter that also keeps each benchmark's time per iteration, so that the program can
// print the ratios between pairs of benchmarks measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench_support {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Nanoseconds per iteration of a benchmark by name; 0 when it did not run.
  double Nanoseconds(const std::string& name) const;

 private:
  std::map<std::string, double> nanoseconds_;
};

struct Ratio {
  std::string label;
  std::string numerator;
  std::string denominator;
  std::string target;  // empty when there is no target
};

void PrintRatios(const RatioReporter& reporter, const std::vector<Ratio>& ratios);

// The main of a benchmark program: runs the registered benchmarks, then prints the ratios.
int RunBenchmarks(int argc, char** argv, const std::vector<Ratio>& ratios);

}  // namespace bench_support
