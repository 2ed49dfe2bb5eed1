// The databank store against the baselines a user would compare it with: a stat of the file, a
// plain read of the whole file (with a search for the key), and SQLite (key-value table, prepared
// statements, WAL journal, synchronous NORMAL), all in one run, printed as ratios at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "ratio_reporter.h"
#include "support/host_files.h"
#include "support/nimbo_computer.h"
#include "support/temp_prefix.h"
#include "nimbo/search.h"

namespace {

using testing_support::TempPrefix;

// The store benchmarks read and write this one virtual path. A Node writes it under its own
// TempPrefix, so a benchmark starts from the content it asked for.
constexpr const char* kBank = "C:\\Bench\\bank.dat";

// The bank file and the SQLite table take their keys from here, so both sides look up the same
// names.
std::string Key(int i) { return "Key" + std::to_string(i); }

// A databank of `lines` entries like those of a local collection.
std::string BankBytes(int lines) {
  // Keys run from 1 to `lines`, so Key(lines) stands on the last line and a reader going from the
  // top passes the whole file to reach it. With 0 lines the result is an empty file.
  std::string bytes;
  for (int i = 1; i <= lines; ++i) {
    bytes += Key(i) + "=C:\\Music\\Artist " + std::to_string(i) + "\\Track.mp3\r\n";
  }
  return bytes;
}

// A serial list of `items` items.
std::string ListBytes(int items) {
  std::string bytes;
  for (int i = 1; i <= items; ++i) {
    // The numbers run from 1 without a gap, so a count from 1 to the first free number has to pass
    // all the items: 100 items leave 101.
    bytes +=
        "P" + std::to_string(i) + "=C:\\Music\\Artist " + std::to_string(i) + "\\Track.mp3\r\n";
  }
  return bytes;
}

// The fixture of the store benchmarks. It is built before the timed loop, so its set-up and its
// pause stay out of the figures.
struct Node {
  explicit Node(const std::string& bytes) {
    p.os().CreateFolders("C:\\Bench");
    p.Write(kBank, bytes);
    databank::InitDatabankAccess(p.db());
    p.db().WriteCachesOff = true;  // as in the running program
    // The host path lets the baselines call stat and read on the very file that the store uses,
    // without going through the virtual path.
    host = p.os().HostPath(kBank);
    // A file changed moments ago is read afresh every time; the programs read settled ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Delegates, so that a bank given by its line count gets the same set-up and the same settling
  // pause as one given by its bytes.
  explicit Node(int lines) : Node(BankBytes(lines)) {}
  TempPrefix p;
  std::string host;
};

// One read of the whole file, the least a reader that looks at its content can do.
size_t ReadWhole(const std::string& host, std::string& bytes) {
  // The file is opened and closed on each call, so the baseline pays for the system calls of a
  // fresh read and not for the read alone.
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  fstat(fd, &st);
  // The buffer belongs to the caller and is reused: from the second read of an unchanged file on,
  // the resize neither allocates nor fills anything.
  bytes.resize(static_cast<size_t>(st.st_size));
  ssize_t n = read(fd, bytes.data(), bytes.size());
  close(fd);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

void BM_Stat(benchmark::State& state) {
  Node node(100);
  struct stat st;
  for (auto _ : state) benchmark::DoNotOptimize(stat(node.host.c_str(), &st));
}

void BM_QueryCached(benchmark::State& state) {
  Node node(100);
  // This untimed query fills the read cache, so the first timed one already finds its answer
  // there.
  databank::Query(node.p.db(), kBank, Key(50));
  for (auto _ : state) benchmark::DoNotOptimize(databank::Query(node.p.db(), kBank, Key(50)));
}

// Four keys in turn, so that each read misses the three slots of the read cache.
void BM_QueryColdSlot(benchmark::State& state) {
  Node node(100);
  const std::string keys[4] = {Key(10), Key(40), Key(70), Key(100)};
  unsigned i = 0;
  // The index is raised before use, so the order is Key40, Key70, Key100, Key10 and round again.
  // Being unsigned, the counter may wrap without breaking the turn, since its range is a multiple
  // of 4.
  for (auto _ : state) benchmark::DoNotOptimize(databank::Query(node.p.db(), kBank, keys[++i % 4]));
}

void BM_ReadAndFind(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  Node node(lines);
  // The line break ties the match to the start of a line and the equals sign to the end of the
  // key. The key is the last one, so the find crosses the file just as the scan in BM_QueryScan
  // does.
  std::string needle = "\r\n" + Key(lines) + "=";
  std::string bytes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadWhole(node.host, bytes));
    benchmark::DoNotOptimize(bytes.find(needle));
  }
}

// A file read line by line on every read: one too big for the copies.
void BM_QueryScan(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  Node node(lines);
  // A limit of zero bytes leaves no room for a copy of the bank, which makes even the 100-line
  // file count as too big.
  node.p.db().Copies.max_bytes = 0;
  for (auto _ : state) {
    // Without this the read cache could answer from the second iteration on. The clearing is
    // inside the timed loop, so its cost is part of the figure.
    databank::ClearCaches(node.p.db());
    benchmark::DoNotOptimize(databank::Query(node.p.db(), kBank, Key(lines)));
  }
}

void BM_SetInPlace(benchmark::State& state) {
  Node node(100);
  // Both values are 28 characters long, so the new one fits exactly where the old one stood. The
  // first write takes index 1, the .wav, which differs from the .mp3 already in the file; after
  // that they alternate, so each write changes the content.
  const std::string values[2] = {"C:\\Music\\Artist 50\\Track.mp3",
                                 "C:\\Music\\Artist 50\\Track.wav"};
  int i = 0;
  for (auto _ : state) databank::Set(node.p.db(), kBank, Key(50), values[++i % 2]);
}

void BM_SetAppend(benchmark::State& state) {
  Node node(100);
  int i = 0;
  for (auto _ : state) {
    // Putting the 100-line bank back on every 100th pass keeps the file at 200 lines or fewer, so
    // the cost of an append does not drift with the iteration count. The counter runs on, so the
    // key is a new one each time.
    if (++i % 100 == 0) {
      state.PauseTiming();
      node.p.Write(kBank, BankBytes(100));
      state.ResumeTiming();
    }
    databank::Set(node.p.db(), kBank, "New" + std::to_string(i), "C:\\Music\\new.mp3");
  }
}

void BM_SetRewrite(benchmark::State& state) {
  Node node(100);
  std::string value = "x";
  for (auto _ : state) {
    // A round is 100 sets, with values of 2 to 101 characters. File and value go back together,
    // untimed; resetting the value alone would leave the long one in the file, and the next sets
    // would no longer outgrow it.
    if (value.size() > 100) {
      state.PauseTiming();
      node.p.Write(kBank, BankBytes(100));
      value = "x";
      state.ResumeTiming();
    }
    value += 'x';  // one byte longer than the room: the whole file is rewritten
    databank::Set(node.p.db(), kBank, Key(50), value);
  }
}

void BM_ReadList(benchmark::State& state) {
  // The same bytes as in BM_NextSerial at the same argument, so the ratio of the two compares
  // equal files.
  Node node(ListBytes(static_cast<int>(state.range(0))));
  std::string bytes;
  for (auto _ : state) benchmark::DoNotOptimize(ReadWhole(node.host, bytes));
}

void BM_NextSerial(benchmark::State& state) {
  Node node(ListBytes(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // Clears what the previous count left in the caches. The file itself stays unchanged here,
    // unlike in BM_NextSerialAfterAChange.
    databank::ClearCaches(node.p.db());
    benchmark::DoNotOptimize(databank::NextSerial(node.p.db(), kBank, "P"));
  }
}

// The list rewritten (same bytes) before each count: the copy is read and parsed again.
void BM_NextSerialAfterAChange(benchmark::State& state) {
  std::string list = ListBytes(static_cast<int>(state.range(0)));
  Node node(list);
  for (auto _ : state) {
    state.PauseTiming();
    // The write is untimed, but the count follows it at once, so the file is still freshly changed
    // when it is read; the pause in Node has no effect on this case.
    node.p.Write(kBank, list);
    state.ResumeTiming();
    benchmark::DoNotOptimize(databank::NextSerial(node.p.db(), kBank, "P"));
  }
}

void BM_NextSerialCached(benchmark::State& state) {
  Node node(0);
  databank::AppendSerial(node.p.db(), kBank, "P", "item");
  // An untimed first count puts the answer in the cache. The list holds a single item, as its
  // length should not matter once the answer is remembered.
  databank::NextSerial(node.p.db(), kBank, "P");
  for (auto _ : state) benchmark::DoNotOptimize(databank::NextSerial(node.p.db(), kBank, "P"));
}

// The searching window's tick once every hit of 4 nodes x 30 has been requested, as most ticks of a
// search are: with the answers as it last read them, it reads none of them again.
void BM_SearchTick(benchmark::State& state) {
  const std::vector<std::string> nodes = {"PC1", "PC2", "PC3", "PC4"};
  testing_support::NimboComputer pc("PC1", nodes);
  pc.Load();
  // The search is started before the answers are written, so that they arrive as answers to a
  // search under way.
  window::OnFindClick(pc.nimbo);
  for (const std::string& node : nodes) {
    pc.Write(testing_support::kDataVariables, node + "'s Nimbo file data search response", "YES");
    for (int n = 1; n <= 30; ++n) {
      databank::AppendSerial(
          pc.p.db(), testing_support::kDataVariables, node + "'s Nimbo file data search result",
          "FileName" + std::to_string(n) + "=orv://" + node + "/C:\\" + std::to_string(n) + ".mp3");
    }
  }
  // One untimed tick takes in the 120 hits, and what it sent is taken away, so the timed ticks
  // start with that work done. The sleep then lets the data variables file settle, as in Node.
  window::Reciever(pc.nimbo);
  pc.TakeSent();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (auto _ : state) benchmark::DoNotOptimize(window::Reciever(pc.nimbo));
}

// The same workloads on SQLite.
class Sqlite {
 public:
  // Owns a temporary folder, the connection and three statements prepared once. The table must
  // exist before the statements are prepared, because SQLite compiles them against the schema.
  explicit Sqlite(int rows) {
    folder_ = testing_support::MakeTempFolder();
    Check(sqlite3_open((folder_ + "/bank.sqlite").c_str(), &db_));
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // NOCASE makes key lookups ignore ASCII case. WITHOUT ROWID keeps the value in the primary
    // key's own tree, so a lookup needs one descent instead of two.
    Exec("CREATE TABLE kv(key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT) WITHOUT ROWID");
    get_ = Prepare("SELECT value FROM kv WHERE key = ?1");
    put_ = Prepare(
        "INSERT INTO kv(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    remove_ = Prepare("DELETE FROM kv WHERE key LIKE 'New%'");
    // One transaction for the whole fill; outside it, each Put commits by itself, and that is what
    // the benchmarks time.
    Exec("BEGIN");
    for (int i = 1; i <= rows; ++i) {
      Put(Key(i), "C:\\Music\\Artist " + std::to_string(i) + "\\Track.mp3");
    }
    Exec("COMMIT");
  }
  ~Sqlite() {
    // Statements go before the connection, since sqlite3_close refuses to close while any are
    // left, and the connection goes before the folder that holds its files.
    for (sqlite3_stmt* s : {get_, put_, remove_}) sqlite3_finalize(s);
    sqlite3_close(db_);
    testing_support::RemovePrefixFolder(folder_);
  }
  std::string Get(const std::string& key) {
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so the key must stay
    // alive until the step is done.
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::string value;
    if (sqlite3_step(get_) == SQLITE_ROW) {
      // The text belongs to the statement and is lost at the reset, so it is copied first. A key
      // without a row gives an empty string, which BM_SqliteNextSerial uses as its end mark.
      value = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
    }
    sqlite3_reset(get_);
    return value;
  }
  void Put(const std::string& key, const std::string& value) {
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(put_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    if (sqlite3_step(put_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(put_);
  }
  void RemoveNew() {
    sqlite3_step(remove_);
    sqlite3_reset(remove_);
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errstr(rc));
  }
  void Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr));
    return statement;
  }
  std::string folder_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
};

void BM_SqliteQuery(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  Sqlite db(rows);
  for (auto _ : state) benchmark::DoNotOptimize(db.Get(Key(rows)));
}

void BM_SqliteSetInPlace(benchmark::State& state) {
  Sqlite db(100);
  const std::string values[2] = {"C:\\Music\\Artist 50\\Track.mp3",
                                 "C:\\Music\\Artist 50\\Track.wav"};
  int i = 0;
  for (auto _ : state) db.Put(Key(50), values[++i % 2]);
}

void BM_SqliteSetAppend(benchmark::State& state) {
  Sqlite db(100);
  int i = 0;
  for (auto _ : state) {
    if (++i % 100 == 0) {
      state.PauseTiming();
      // Removes the rows added since the last round, at the same interval as BM_SetAppend, so both
      // tables of keys stay between the same sizes.
      db.RemoveNew();
      state.ResumeTiming();
    }
    db.Put("New" + std::to_string(i), "C:\\Music\\new.mp3");
  }
}

void BM_SqliteSetGrow(benchmark::State& state) {
  Sqlite db(100);
  std::string value = "x";
  for (auto _ : state) {
    // The value runs through the same lengths as in BM_SetRewrite. No row has to be restored, as
    // the upsert simply replaces the long value with a short one.
    if (value.size() > 100) value = "x";
    value += 'x';
    db.Put(Key(50), value);
  }
}

void BM_SqliteNextSerial(benchmark::State& state) {
  Sqlite db(0);
  for (int i = 1; i <= 100; ++i) db.Put("P" + std::to_string(i), "item " + std::to_string(i));
  for (auto _ : state) {
    // Counts by lookups from P1 up: 100 are found, the 101st comes back empty, and k ends at 101.
    int k = 1;
    while (!db.Get("P" + std::to_string(k)).empty()) ++k;
    benchmark::DoNotOptimize(k);
  }
}

// An Arg becomes part of the reported name, as in BM_QueryScan/100. The ratios in main find their
// figures by these names, so a renamed benchmark or a changed argument must be changed there too.
BENCHMARK(BM_Stat);
BENCHMARK(BM_QueryCached);
BENCHMARK(BM_QueryColdSlot);
BENCHMARK(BM_ReadAndFind)->Arg(100)->Arg(2000);
BENCHMARK(BM_QueryScan)->Arg(100)->Arg(2000);
BENCHMARK(BM_SqliteQuery)->Arg(100)->Arg(2000);
BENCHMARK(BM_SetInPlace);
BENCHMARK(BM_SqliteSetInPlace);
BENCHMARK(BM_SetAppend);
BENCHMARK(BM_SqliteSetAppend);
BENCHMARK(BM_SetRewrite);
BENCHMARK(BM_SqliteSetGrow);
BENCHMARK(BM_ReadList)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_NextSerial)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_NextSerialAfterAChange)->Arg(10000);
BENCHMARK(BM_NextSerialCached);
BENCHMARK(BM_SqliteNextSerial);
BENCHMARK(BM_SearchTick);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunBenchmarks(
      argc, argv,
      {
          {"Query from the read cache / stat", "BM_QueryCached", "BM_Stat", "<= 3"},
          {"Query on a cold cache slot / stat", "BM_QueryColdSlot", "BM_Stat", "<= 3"},
          {"Query scanning 100 lines / read+find", "BM_QueryScan/100", "BM_ReadAndFind/100",
           "<= 2"},
          {"Query scanning 2000 lines / read+find", "BM_QueryScan/2000", "BM_ReadAndFind/2000",
           "<= 2"},
          {"Query from the read cache / SQLite 100", "BM_QueryCached", "BM_SqliteQuery/100", ""},
          {"Query scanning 100 lines / SQLite", "BM_QueryScan/100", "BM_SqliteQuery/100", ""},
          {"Query scanning 2000 lines / SQLite", "BM_QueryScan/2000", "BM_SqliteQuery/2000", ""},
          {"Set in place / SQLite update", "BM_SetInPlace", "BM_SqliteSetInPlace", ""},
          {"Set append / SQLite insert", "BM_SetAppend", "BM_SqliteSetAppend", ""},
          {"Set rewrite / SQLite update (longer value)", "BM_SetRewrite", "BM_SqliteSetGrow", ""},
          {"NextSerial on 100 items / one read of the file", "BM_NextSerial/100", "BM_ReadList/100",
           ""},
          {"NextSerial on 1000 items / one read of the file", "BM_NextSerial/1000",
           "BM_ReadList/1000", ""},
          {"NextSerial on 10000 items / one read of the file", "BM_NextSerial/10000",
           "BM_ReadList/10000", "<= 3"},
          {"NextSerial on 10000 items, file just changed / one read",
           "BM_NextSerialAfterAChange/10000", "BM_ReadList/10000", ""},
          {"NextSerial on 100 items / SQLite", "BM_NextSerial/100", "BM_SqliteNextSerial", ""},
          {"NextSerial from the cache / SQLite", "BM_NextSerialCached", "BM_SqliteNextSerial", ""},
          {"A search's tick, 4 nodes x 30 hits / stat", "BM_SearchTick", "BM_Stat", ""},
      });
}
