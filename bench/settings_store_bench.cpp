#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"

namespace {

using nimbrel::platform::SqliteSettingsStore;
using nimbrel::platform::SqliteStoreOptions;

SqliteStoreOptions storeOptions(SqliteStoreOptions::Journal journal,
                                SqliteStoreOptions::Sync sync) {
  SqliteStoreOptions options;
  options.journal = journal;
  options.sync = sync;
  return options;
}

// One save as the game makes it: a changed counter, then save().
void settingsSave(benchmark::State& state, SqliteStoreOptions options) {
  std::string dir =
      (std::filesystem::temp_directory_path() / "nimbrel-store-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  {
    SqliteSettingsStore store(dir + "/settings.db", options);
    if (!store.persistent()) state.SkipWithError("the store could not open its file");
    int64_t coins = 0;
    for (auto _ : state) {
      store.setLong("coins", ++coins);
      store.save();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A frame's save and retry while another program holds the write lock, with a retry on every
// frame: the worst a held lock costs the main thread.
void settingsSaveWhileLocked(benchmark::State& state) {
  std::string dir =
      (std::filesystem::temp_directory_path() / "nimbrel-store-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  const std::string path = dir + "/settings.db";
  { SqliteSettingsStore create(path); }
  {
    nimbrel::testing::ChildProcess holder(
        {"python3", "-c",
         "import sqlite3, sys, time\n"
         "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
         "db.execute('BEGIN IMMEDIATE')\n"
         "print('locked', flush=True)\n"
         "time.sleep(600)\n",
         path});
    if (!holder.waitForOutput("locked")) state.SkipWithError("the lock holder did not start");
    SqliteStoreOptions options;
    options.retryInterval = std::chrono::milliseconds(0);
    SqliteSettingsStore store(path, options);
    int64_t coins = 0;
    for (auto _ : state) {
      store.setLong("coins", ++coins);
      store.save();
      store.retrySaving();
    }
    if (store.saveProblem().empty()) state.SkipWithError("the lock did not hold");
    ::kill(holder.pid(), SIGKILL);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void configure(benchmark::internal::Benchmark* b) {
  b->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}

using Journal = SqliteStoreOptions::Journal;
using Sync = SqliteStoreOptions::Sync;
BENCHMARK_CAPTURE(settingsSave, wal_normal, storeOptions(Journal::Wal, Sync::Normal))
    ->Apply(configure);
BENCHMARK_CAPTURE(settingsSave, wal_full, storeOptions(Journal::Wal, Sync::Full))->Apply(configure);
BENCHMARK_CAPTURE(settingsSave, delete_full, storeOptions(Journal::Delete, Sync::Full))
    ->Apply(configure);
BENCHMARK(settingsSaveWhileLocked)->Apply(configure);

}  // namespace
