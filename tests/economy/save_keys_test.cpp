/*
 * Runs writeFirstLaunchDefaults on a store that notes each write and save before passing it on to
 * an in-memory one. The first call must yield an exact list of entries ending in one save; a call
 * on a store that already has them must yield none. The notes show order and type, while the inner
 * store shows what was kept and committed.
 */
#include "economy/save_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/memory_settings_store.h"

namespace nimbrel {
namespace {

// Remembers every write and save, in order, on top of an in-memory store.
class RecordingStore final : public platform::SettingsStore {
 public:
  // Reads are passed on without a note, so the log can be compared as writes and saves alone.
  bool hasKey(const std::string& key) const override { return inner.hasKey(key); }
  ValueType typeOf(const std::string& key) const override { return inner.typeOf(key); }
  int32_t getInt(const std::string& key, int32_t fallback) const override {
    return inner.getInt(key, fallback);
  }
  int64_t getLong(const std::string& key, int64_t fallback) const override {
    return inner.getLong(key, fallback);
  }
  bool getBool(const std::string& key, bool fallback) const override {
    return inner.getBool(key, fallback);
  }
  std::string getString(const std::string& key, const std::string& fallback) const override {
    return inner.getString(key, fallback);
  }
  void setInt(const std::string& key, int32_t v) override {
    // The type leads the entry, so a value written with the wrong setter shows up: "int Money=300"
    // is not "long Money=300".
    log.push_back("int " + key + "=" + std::to_string(v));
    inner.setInt(key, v);
  }
  void setLong(const std::string& key, int64_t v) override {
    log.push_back("long " + key + "=" + std::to_string(v));
    inner.setLong(key, v);
  }
  void setBool(const std::string& key, bool v) override {
    log.push_back("bool " + key + "=" + (v ? "true" : "false"));
    inner.setBool(key, v);
  }
  void setString(const std::string& key, const std::string& v) override {
    log.push_back("text " + key + "=" + v);
    inner.setString(key, v);
  }
  std::string keepCopy() override { return inner.keepCopy(); }
  // Saving ends up here, and passing it on as a save moves the inner store's save count and
  // committed state along.
  void commit() override {
    log.push_back("save");
    inner.save();
  }

  platform::MemorySettingsStore inner;
  std::vector<std::string> log;
};

TEST(FirstLaunchDefaults, WritesTheBlockInOrderWithItsTypesAndSavesOnce) {
  RecordingStore store;
  writeFirstLaunchDefaults(store);
  // Comparing the whole list fixes the order and the types and also rules out any extra write. The
  // single save at the end means that no part of the block is committed before the rest.
  const std::vector<std::string> expected = {"int FirstLaunch=1",
                                             "int GameLevel=1",
                                             "long Money=300",
                                             "int Energy=100",
                                             "long Vantor=1",
                                             "long Orb=5",
                                             "long Earnings=18",
                                             "int VantorLevel=1",
                                             "int OrbLevel=1",
                                             "int EarningsLevel=1",
                                             "int VantorSpeed=300",
                                             "int OrbSpeed=-500",
                                             "bool MusicState=true",
                                             "bool SoundState=true",
                                             "bool VibrationState=true",
                                             "save"};
  EXPECT_EQ(store.log, expected);
  // The last key written is the one that would be left out if the save came too early.
  EXPECT_TRUE(store.inner.isCommitted("VibrationState"));
  EXPECT_EQ(store.inner.saveCount(), 1);
}

TEST(FirstLaunchDefaults, ALaterStartKeepsWhatThePlayerHas) {
  RecordingStore store;
  writeFirstLaunchDefaults(store);
  // Both values differ from the defaults of 300 and 1, so writing the defaults again could not go
  // unnoticed.
  store.setLong(save_keys::MONEY, 1234);
  store.setInt(save_keys::GAME_LEVEL, 7);
  store.save();
  // Drops the notes of the first launch and of the player's changes, leaving only what the second
  // call does.
  store.log.clear();

  writeFirstLaunchDefaults(store);
  // Not even a save may happen when the defaults are already there.
  EXPECT_TRUE(store.log.empty());
  EXPECT_EQ(store.getLong(save_keys::MONEY, 0), 1234);
  EXPECT_EQ(store.getInt(save_keys::GAME_LEVEL, 0), 7);
}

}  // namespace
}  // namespace nimbrel
