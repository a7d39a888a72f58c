// Writes the seed databases of the settings store fuzzer into the folder given: real files of
// the game's own store, from a first launch to values no player should ever have.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "economy/save_keys.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/store/sqlite_settings_store.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::platform::SettingsStore;

// name is the file made inside the folder; fill gets a store that is already open and leaves the
// saving to main.
struct Seed {
  const char* name;
  std::function<void(SettingsStore&)> fill;
};

// The defaults go in first, so the values below win for any key that both write.
void played(SettingsStore& s) {
  nimbrel::writeFirstLaunchDefaults(s);
  s.setLong("Money", 123456789);
  s.setInt("GameLevel", 57);
  s.setInt("Energy", 38);
  s.setInt("TimerValue", 37);
  s.setLong("SuspendedEarnings", 5400);
  s.setBool("MusicState", false);
  s.setString("LastSessionTime", "2026-12-25T09:00:00Z");
}

// The first-launch mark is set by hand since the defaults are not written here; keys not named
// below are not filled in.
void extremes(SettingsStore& s) {
  s.setInt("FirstLaunch", 1);
  s.setLong("Money", std::numeric_limits<int64_t>::min());
  s.setInt("GameLevel", -5);
  s.setInt("Energy", std::numeric_limits<int32_t>::max());
  s.setInt("TimerValue", -1);
  s.setInt("VantorLevel", 100000);
  s.setInt("OrbLevel", 0);
  s.setInt("EarningsLevel", std::numeric_limits<int32_t>::min());
  s.setLong("Earnings", std::numeric_limits<int64_t>::max());
  s.setLong("SuspendedEarnings", std::numeric_limits<int64_t>::max());
  s.setInt("VantorSpeed", std::numeric_limits<int32_t>::min());
  // The last second a four-digit year can write, 253402300799 in seconds since 1970.
  s.setString("LastSessionTime", "9999-12-31T23:59:59Z");
}

// Keys that played writes as one type are written here as another: Money as text, the level as a
// bool, the date as an int.
void wrongTypes(SettingsStore& s) {
  s.setString("FirstLaunch", "yes");
  s.setString("Money", "lots");
  s.setBool("GameLevel", true);
  // This is 1099511627776, past int32_t; the cast keeps the shift in 64 bits.
  s.setLong("Energy", int64_t(1) << 40);
  s.setInt("LastSessionTime", 20261225);
  s.setString("MusicState", "on");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_store_seeds FOLDER\n");
    return 2;
  }
  nimbrel::platform::Log::setQuiet(true);
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  const std::vector<Seed> seeds{
      {"empty.db", [](SettingsStore&) {}},
      {"first_launch.db", [](SettingsStore& s) { nimbrel::writeFirstLaunchDefaults(s); }},
      {"played.db", played},
      {"extremes.db", extremes},
      {"wrong_types.db", wrongTypes},
  };
  // Declared outside the loop, since each store is handed its address.
  nimbrel::platform::FakeClock clock;
  for (const Seed& seed : seeds) {
    const fs::path file = folder / seed.name;
    // A journal left from an earlier run would belong to the old database, so it goes too.
    // Removing a file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    nimbrel::platform::SqliteStoreOptions options;
    options.clock = &clock;
    // Closing the store folds its journal into the file, so each seed is one file.
    nimbrel::platform::SqliteSettingsStore store(file.string(), options);
    seed.fill(store);
    store.save();
  }
  return 0;
}
