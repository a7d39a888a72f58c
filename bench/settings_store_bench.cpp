#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/store/save_copies.h"
#include "platform/store/sqlite_settings_store.h"
#include "support/child_process.h"

namespace {

using nimbrel::platform::SaveCopies;
using nimbrel::platform::SqliteSettingsStore;
using nimbrel::platform::SqliteStoreOptions;

SqliteStoreOptions storeOptions(SqliteStoreOptions::Journal journal, SqliteStoreOptions::Sync sync,
                                int keptCopies = 3, int copyIntervalMs = 10000) {
  SqliteStoreOptions options;
  options.journal = journal;
  options.sync = sync;
  options.keptCopies = keptCopies;
  options.copyInterval = std::chrono::milliseconds(copyIntervalMs);
  return options;
}

// One save as the game makes it: a changed counter, then save().
void settingsSave(benchmark::State& state, SqliteStoreOptions options) {
  std::string dir =
      (std::filesystem::temp_directory_path() / "nimbrel-store-bench-XXXXXX").string();
  // Replaces the X characters in dir itself, so the paths built below use the real folder name.
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  {
    SqliteSettingsStore store(dir + "/settings.db", options);
    if (!store.persistent()) state.SkipWithError("the store could not open its file");
    int64_t coins = 0;
    for (auto _ : state) {
      // A new value each time, so every save has a change to write.
      store.setLong("coins", ++coins);
      store.save();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A frame's save and retry while another program holds a lock, with a retry on every frame: the
// worst a held lock costs the main thread. `program` takes the lock on the file argv[1] and
// prints "locked".
void settingsSaveWhileHeld(benchmark::State& state, const char* program) {
  std::string dir =
      (std::filesystem::temp_directory_path() / "nimbrel-store-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  const std::string path = dir + "/settings.db";
  { SqliteSettingsStore create(path); }
  {
    nimbrel::testing::ChildProcess holder({"python3", "-c", program, path});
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

// The game's keys, as a store after some play holds them.
void fillLikeTheGame(SqliteSettingsStore& store) {
  for (const char* key : {"FirstLaunch", "GameLevel", "Energy", "VantorLevel", "OrbLevel",
                          "EarningsLevel", "VantorSpeed", "OrbSpeed", "TimerValue"})
    store.setInt(key, 12);
  for (const char* key : {"Money", "Vantor", "Orb", "Earnings", "SuspendedEarnings"})
    store.setLong(key, 123456789);
  for (const char* key : {"MusicState", "SoundState", "VibrationState"}) store.setBool(key, true);
  store.setString("LastSessionTime", "2027-01-04T09:40:00Z");
  store.save();
}

// One copy of a game's save, as the copy thread makes it: written, synced, checked, named and
// the oldest dropped. `checkOnly` measures the check a restore makes of each copy it tries.
void saveCopy(benchmark::State& state, bool checkOnly) {
  std::string dir =
      (std::filesystem::temp_directory_path() / "nimbrel-store-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  const std::string path = dir + "/settings.db";
  {
    SqliteStoreOptions options;
    options.keptCopies = 0;
    SqliteSettingsStore store(path, options);
    fillLikeTheGame(store);
    SaveCopies copies(path);
    const std::string first = copies.make();
    if (first.empty()) state.SkipWithError("the copy failed");
    for (auto _ : state) {
      if (checkOnly) {
        benchmark::DoNotOptimize(SaveCopies::isSound(first));
      } else if (copies.make().empty()) {
        state.SkipWithError("the copy failed");
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Real time, because waiting for the disk uses no CPU time. Only the aggregates of the nine
// repetitions are reported.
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
// The write lock: the store reads the file and only its writes wait.
BENCHMARK_CAPTURE(settingsSaveWhileHeld, write_lock,
                  "import sqlite3, sys, time\n"
                  "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                  "db.execute('BEGIN IMMEDIATE')\n"
                  "print('locked', flush=True)\n"
                  "time.sleep(600)\n")
    ->Apply(configure);
// A lock on the whole file from the start: the store reads it as it lies, and each retry opens
// it anew.
BENCHMARK_CAPTURE(settingsSaveWhileHeld, whole_file_lock,
                  "import fcntl, sys, time\n"
                  "f = open(sys.argv[1], 'r+')\n"
                  "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                  "print('locked', flush=True)\n"
                  "time.sleep(600)\n")
    ->Apply(configure);
// What the copies cost the main thread's saves: none kept, and the worst case of a copy asked
// for after every commit, made on its own thread while the saves go on.
BENCHMARK_CAPTURE(settingsSave, wal_normal_no_copies, storeOptions(Journal::Wal, Sync::Normal, 0))
    ->Apply(configure);
BENCHMARK_CAPTURE(settingsSave, wal_normal_copy_each_commit,
                  storeOptions(Journal::Wal, Sync::Normal, 3, 0))
    ->Apply(configure);
BENCHMARK_CAPTURE(saveCopy, make, false)->Apply(configure);
BENCHMARK_CAPTURE(saveCopy, check, true)->Apply(configure);

}  // namespace
