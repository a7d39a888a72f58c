#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace nimbrel::testing {

/// Overwrites the record header and the start of the key of `count` rows of the game's keys,
/// chosen by `seed`, as a disk that loses a few bytes would. SQLite's integrity check finds each
/// such change. The file must hold everything: no -wal file beside it.
inline void damageRows(const std::string& path, int count, uint32_t seed) {
  static const std::vector<std::string> kKeys = {
      "FirstLaunch", "GameLevel",   "Money",    "Energy",        "Vantor",      "Orb",
      "Earnings",    "VantorLevel", "OrbLevel", "EarningsLevel", "VantorSpeed", "OrbSpeed"};
  std::mt19937 random(seed);
  std::string bytes = readBytes(path);
  std::vector<std::string> present;
  for (const std::string& key : kKeys) {
    if (bytes.find(key, 100) != std::string::npos) present.push_back(key);
  }
  std::shuffle(present.begin(), present.end(), random);
  present.resize(std::min<size_t>(present.size(), static_cast<size_t>(count)));
  for (const std::string& key : present) {
    // The last match: the table's page, not the schema on the first.
    const size_t at = bytes.rfind(key);
    for (size_t i = at - 4; i < at + 2; ++i) bytes[i] = static_cast<char>(random() & 0xff);
  }
  writeBytes(path, bytes);
}

}  // namespace nimbrel::testing
