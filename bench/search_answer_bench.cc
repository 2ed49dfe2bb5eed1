// The time the receiving engine takes to file one search answer, by the number of its lines: an
// engine that does not cut its answers (one from before answers were cut) sends every hit, and
// every other message waits behind the filing. Printed side by side with the ratios at the end;
// filing must grow with the lines, not with their square.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/search_service.h"
#include "engine/transport/spool.h"
#include "ratio_reporter.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// PC2's answer with `hits` hits, as a node sharing that many matching files sends it whole; it
// begins as every answer does, so each one replaces the one before.
std::string AnswerOf(int hits) {
  std::string body =
      "Nimbo file data searching completed=NO\n"
      "PC2's Nimbo file data search request=Standard, Nimbo, Nimbo file data,\n";
  for (int n = 1; n <= hits; ++n) {
    std::string number = std::to_string(n);
    body += "PC2's Nimbo file data search result" + number + "=FileName" + number +
            "=orv://PC2/C:\\Music\\Artist " + number + "\\Track " + number + ".mp3\n";
  }
  return body +
         "PC2's Nimbo file data search response=YES\nNimbo file data searching completed=YES\n";
}

void BM_FileAnswer(benchmark::State& state) {
  TempPrefix p;
  p.Write(
      "C:\\Pathbook",
      "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nORVC Data variables=C:\\Net\\Data.dat\r\n");
  p.Write("C:\\STATUS", "Local ID=PC1\r\n");
  p.os().CreateFolders("C:\\Net");
  p.os().CreateFolders("C:\\ORV\\Engine");
  std::string spool_host = testing_support::MakeTempFolder();
  {
    engine::Spool spool(p.os(), *p.os().VirtualPathOf(spool_host), "PC1");
    engine::Engine e(p.computer(), spool);
    // Another node's answer beside it, as in a search of a cluster.
    p.Write("C:\\Net\\Data.dat", "PC3's Nimbo file data search response=YES\r\n");
    engine::SpoolMessage answer{
        engine::MessageKind::kPost, "PC2", {}, AnswerOf(static_cast<int>(state.range(0)))};
    for (auto _ : state) engine::ApplyPost(e, answer);
  }
  testing_support::RemovePrefixFolder(spool_host);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FileAnswer)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunBenchmarks(argc, argv,
                                      {{"an answer of 4,000 lines vs one of 1,000",
                                        "BM_FileAnswer/4000", "BM_FileAnswer/1000", "<= 5"},
                                       {"an answer of 16,000 lines vs one of 1,000",
                                        "BM_FileAnswer/16000", "BM_FileAnswer/1000", "<= 20"}});
}
