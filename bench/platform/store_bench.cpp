// The structured store against plain SQLite doing the same work with the
// same settings (page size 1024, WAL, the same synchronous level, the same
// table and statements), so the store layer's cost shows as a ratio.
//
//   Write/<size>/<full>   one stream write of <size> bytes, acknowledged
//   Read/<size>           one stream read of <size> bytes
//   Open100k              opening a store of 100,000 record-sized streams the
//                         way a record container does: open and check the
//                         file, walk the directory, read every stream
//   Check100k             opening and checking alone
//
// The plain side of Open100k runs the same statements (a list of names, then
// one lookup per name); SqliteOpen100kScan reads everything in one scan, the
// floor for any per-stream interface.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hpf/storefile.h"

namespace {

// Never destroyed, so that the exit handler that removes it can still read it.
const std::string& benchDir() {
  // The lambda runs once, on the first call, so every benchmark in the process works under the
  // same directory.
  static const std::string* dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "cxstorebench-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the writable buffer of t and not a
    // constant.
    char* p = mkdtemp(t.data());
    // Without a temporary directory the files go to the current one. This path returns before the
    // exit handler is registered, so the current directory is never removed.
    if (!p) return new std::string(".");
    auto* d = new std::string(p);
    // By the time the handler runs, the static above is set, so benchDir() only returns it. The
    // error_code form of remove_all reports failure without throwing, which would end the process
    // during exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(benchDir(), ec);
    });
    return d;
  }();
  return *dir;
}

// The fixed seed gives the same bytes on each run. The store and the plain benchmarks pass the
// same seed, 1 for writes and 2 for reads, so both sides handle identical content.
std::string bytesOf(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// Decimal names, matching the std::to_string names on the plain side: 7 becomes "7".
kbu::OUString nameOf(int i) { return kbu::OUString::createFromAscii(std::to_string(i).c_str()); }

constexpr int kWorkingSet = 1000;  // streams rewritten and reread in turn

// ---- plain SQLite -----------------------------------------------------------

struct Plain {
  // The handles start null because sqlite3_finalize and sqlite3_close accept null, which lets the
  // destructor run after an open or prepare that failed.
  sqlite3* db = nullptr;
  sqlite3_stmt* write = nullptr;
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* list = nullptr;

  Plain(const std::string& path, bool full) {
    // NOMUTEX drops SQLite's lock on the connection, so a Plain must not be used by two threads at
    // once.
    sqlite3_open_v2(path.c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The page size has to be set before the first table is written and before WAL is on, as it is
    // fixed from then on. IF NOT EXISTS and OR IGNORE let the same batch run on a file that is
    // already filled. Row 1 is the root, and the streams below it have parent 1.
    sqlite3_exec(db,
                 "PRAGMA page_size=1024; PRAGMA journal_mode=WAL;"
                 "CREATE TABLE IF NOT EXISTS hpf_entry(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " parent INTEGER NOT NULL, name TEXT NOT NULL, kind INTEGER NOT NULL, bytes BLOB);"
                 "CREATE UNIQUE INDEX IF NOT EXISTS hpf_entry_name ON hpf_entry(parent, name);"
                 "INSERT OR IGNORE INTO hpf_entry(id, parent, name, kind) VALUES(1, 0, '', 1);",
                 nullptr, nullptr, nullptr);
    // In WAL mode FULL syncs the log at each commit, while NORMAL leaves syncing to checkpoints,
    // so this choice dominates the cost of small writes.
    sqlite3_exec(db, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
    // ON CONFLICT relies on the unique index over parent and name. The first put of "7" inserts a
    // row; a later one replaces its bytes and keeps its id.
    sqlite3_prepare_v2(db,
                       "INSERT INTO hpf_entry(parent, name, kind, bytes) VALUES(1, ?1, 2, ?2)"
                       " ON CONFLICT(parent, name) DO UPDATE SET bytes=excluded.bytes",
                       -1, &write, nullptr);
    sqlite3_prepare_v2(db, "SELECT kind, bytes FROM hpf_entry WHERE parent=1 AND name=?1", -1,
                       &read, nullptr);
    sqlite3_prepare_v2(db, "SELECT name, kind FROM hpf_entry WHERE parent=1 ORDER BY name", -1,
                       &list, nullptr);
  }
  // The statements go first, since sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  ~Plain() {
    sqlite3_finalize(write);
    sqlite3_finalize(read);
    sqlite3_finalize(list);
    sqlite3_close(db);
  }
  bool put(const std::string& name, const std::string& bytes) {
    // SQLITE_STATIC makes SQLite keep the pointers without copying. That holds here because both
    // strings outlive the step below, and the next call binds anew before it steps.
    sqlite3_bind_text(write, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(write, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    // There is no open transaction, so each insert commits by itself before step returns
    // SQLITE_DONE.
    bool ok = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
    return ok;
  }
  // Returns the size of the stream and leaves its bytes in out. A missing name gives 0 and leaves
  // out as it was; an empty stream also gives 0.
  size_t get(const std::string& name, std::vector<char>* out) {
    sqlite3_bind_text(read, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    size_t n = 0;
    if (sqlite3_step(read) == SQLITE_ROW) {
      const char* p = static_cast<const char*>(sqlite3_column_blob(read, 1));
      n = static_cast<size_t>(sqlite3_column_bytes(read, 1));
      // The blob pointer is valid only until the statement is stepped or reset, so the copy has to
      // come before the reset.
      out->assign(p, p + n);
    }
    sqlite3_reset(read);
    return n;
  }
};

// ---- stream writes and reads --------------------------------------------------

void StoreWrite(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const bool full = state.range(1) != 0;
  // Each size and mode has its own file, such as write-100f and write-100n. The framework may call
  // the function again with more iterations, and then the file already holds streams.
  std::string path = benchDir() + "/write-" + std::to_string(size) + (full ? "f" : "n");
  HpfStoreFile file;
  file.setDurability(full ? HpfDurability::Full : HpfDurability::Normal);
  if (file.initialize(path, 3, 1024) != ktlb::kOk) return state.SkipWithError("initialize");
  auto root = file.getRootDirectory();
  std::string bytes = bytesOf(size, 1);
  // The index wraps at kWorkingSet: passes 0 to 999 touch each name once, and pass 1000 rewrites
  // stream "0".
  int i = 0;
  for (auto _ : state) {
    KtLockBytesRef lb;
    root->createLockBytes(lb, kbu::OUString(), nameOf(i++ % kWorkingSet), hpf::kModeWrite);
    size_t n;
    lb->WriteAt(0, bytes.data(), bytes.size(), &n);
    // The flush is inside the timed loop so that the figure covers an acknowledged write, as the
    // commit in Plain::put does.
    if (lb->Flush() != ktlb::kOk) return state.SkipWithError("flush");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void SqliteWrite(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const bool full = state.range(1) != 0;
  Plain p(benchDir() + "/plain-write-" + std::to_string(size) + (full ? "f" : "n"), full);
  std::string bytes = bytesOf(size, 1);
  int i = 0;
  for (auto _ : state)
    if (!p.put(std::to_string(i++ % kWorkingSet), bytes)) return state.SkipWithError("step");
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void StoreRead(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::string path = benchDir() + "/read-" + std::to_string(size);
  HpfStoreFile file;
  if (file.initialize(path, 3, 1024) != ktlb::kOk) return state.SkipWithError("initialize");
  auto root = file.getRootDirectory();
  std::string bytes = bytesOf(size, 2);
  // All names are written before timing starts, so every read in the loop finds its stream.
  for (int i = 0; i < kWorkingSet; ++i) {
    KtLockBytesRef lb;
    root->createLockBytes(lb, kbu::OUString(), nameOf(i), hpf::kModeWrite);
    size_t n;
    lb->WriteAt(0, bytes.data(), bytes.size(), &n);
  }
  std::vector<char> buf(size);
  int i = 0;
  for (auto _ : state) {
    KtLockBytesRef lb;
    // The stream is opened by name on each pass, as the plain side looks up its row by name each
    // time. A nonzero result means the open failed.
    if (root->createLockBytes(lb, kbu::OUString(), nameOf(i++ % kWorkingSet), hpf::kModeRead))
      return state.SkipWithError("open");
    size_t n;
    lb->ReadAt(0, buf.data(), buf.size(), &n);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void SqliteRead(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  Plain p(benchDir() + "/plain-read-" + std::to_string(size), true);
  std::string bytes = bytesOf(size, 2);
  for (int i = 0; i < kWorkingSet; ++i) p.put(std::to_string(i), bytes);
  std::vector<char> buf;
  int i = 0;
  for (auto _ : state) {
    // Comparing the size catches a missing stream, for which get returns 0, as well as a short
    // one.
    if (p.get(std::to_string(i++ % kWorkingSet), &buf) != size) return state.SkipWithError("get");
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

// ---- opening a store of 100,000 streams ---------------------------------------

constexpr int kBigStore = 100000;

// A store of 100,000 streams of 100 bytes to 1 KB, built once.
const std::string& bigStore() {
  // Built on the first call, which each benchmark makes before its loop, so the building is not
  // timed. The store object is gone before the path is returned.
  static const std::string path = [] {
    std::string p = benchDir() + "/big.db";
    HpfStoreFile file;
    file.setDurability(HpfDurability::Normal);
    file.initialize(p, 3, 1024);
    auto root = file.getRootDirectory();
    std::mt19937 rng(3);
    std::string bytes = bytesOf(1024, 3);
    for (int i = 0; i < kBigStore; ++i) {
      KtLockBytesRef lb;
      // The names run from "5" to "100004". The readers below take them from the directory and do
      // not compute them.
      root->createLockBytes(lb, kbu::OUString(), nameOf(i + 5), hpf::kModeWrite);
      size_t n;
      // The remainder is 0 to 924, so sizes run from 100 to 1024 bytes and never pass the end of
      // bytes.
      lb->WriteAt(0, bytes.data(), 100 + rng() % 925, &n);
    }
    return p;
  }();
  return path;
}

void StoreOpen100k(benchmark::State& state) {
  const std::string& path = bigStore();
  std::vector<char> buf(1024);
  for (auto _ : state) {
    HpfStoreFile file;
    if (file.initialize(path, 3, 1024) != ktlb::kOk) return state.SkipWithError("initialize");
    auto root = file.getRootDirectory();
    HpfStoreIterator it;
    int streams = 0;
    for (root->begin(it); it.isValid(); root->next(it)) {
      KtLockBytesRef lb;
      // A stream that fails to open is skipped here and makes the count below fall short, which
      // ends the benchmark with an error.
      if (root->createLockBytes(lb, kbu::OUString(), it.getName(), hpf::kModeRead)) continue;
      size_t n;
      lb->ReadAt(0, buf.data(), buf.size(), &n);
      ++streams;
    }
    if (streams != kBigStore) return state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * kBigStore);
}

void SqliteOpen100k(benchmark::State& state) {
  const std::string& path = bigStore();
  std::vector<char> buf;
  for (auto _ : state) {
    // This opens the file the store wrote, so the table in Plain must match the store's own
    // layout. If the two drift apart, the count check below fails.
    Plain p(path, true);
    sqlite3_exec(p.db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
    std::vector<std::string> names;
    // The names are copied because the text pointer does not survive the next step.
    while (sqlite3_step(p.list) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(p.list, 0)));
    sqlite3_reset(p.list);
    int streams = 0;
    // Every stream has at least 100 bytes, so a size of 0 can only mean that the lookup failed.
    for (const auto& n : names) streams += p.get(n, &buf) > 0;
    if (streams != kBigStore) return state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * kBigStore);
}

void SqliteOpen100kScan(benchmark::State& state) {
  const std::string& path = bigStore();
  std::vector<char> buf;
  for (auto _ : state) {
    Plain p(path, true);
    sqlite3_exec(p.db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(p.db, "SELECT name, bytes FROM hpf_entry WHERE parent=1 ORDER BY name", -1,
                       &s, nullptr);
    int streams = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const char* b = static_cast<const char*>(sqlite3_column_blob(s, 1));
      // The bytes are copied out as in Plain::get, so the scan saves the lookups but not the
      // copying.
      buf.assign(b, b + sqlite3_column_bytes(s, 1));
      ++streams;
    }
    // This must happen before p is destroyed at the end of the pass, or its connection could not
    // close.
    sqlite3_finalize(s);
    if (streams != kBigStore) return state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * kBigStore);
}

// No directory walk and no reads, so the difference from StoreOpen100k is the cost of those two.
void StoreCheck100k(benchmark::State& state) {
  const std::string& path = bigStore();
  for (auto _ : state) {
    HpfStoreFile file;
    if (file.initialize(path, 3, 1024) != ktlb::kOk) return state.SkipWithError("initialize");
  }
}

void SqliteCheck100k(benchmark::State& state) {
  const std::string& path = bigStore();
  for (auto _ : state) {
    Plain p(path, true);
    sqlite3_exec(p.db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
  }
}

// Registers six pairs, the three sizes with full first and then without. The order in Args must
// stay size, then full, as the benchmarks read range(0) and range(1).
void WriteArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"size", "full"});
  for (int full : {1, 0})
    for (int size : {100, 1000, 10000}) b->Args({size, full});
}

}  // namespace

BENCHMARK(StoreWrite)->Apply(WriteArgs);
BENCHMARK(SqliteWrite)->Apply(WriteArgs);
BENCHMARK(StoreRead)->ArgName("size")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SqliteRead)->ArgName("size")->Arg(100)->Arg(1000)->Arg(10000);
// A fixed count keeps the framework from choosing its own; each pass already covers 100,000
// streams.
BENCHMARK(StoreOpen100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SqliteOpen100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SqliteOpen100kScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StoreCheck100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SqliteCheck100k)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
