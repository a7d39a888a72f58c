#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/sqlite_settings_store.h"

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

}  // namespace
