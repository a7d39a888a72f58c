#pragma once

#include <fstream>
#include <string>

#include "autoplay/battle_record.h"

namespace nimbrel {

/// A CSV file with a header and one row per autoplayed battle; each row is flushed, so a run
/// cut short keeps the battles it played.
class BattleLog {
 public:
  /// Creates or empties the file; check ok() before playing.
  explicit BattleLog(const std::string& path);
  /// True when the file is open and the header was written.
  bool ok() const { return out_.good(); }
  void write(const BattleRecord& record);
  /// The header row, without its line end.
  static std::string header();
  /// One record as a row, without its line end.
  static std::string row(const BattleRecord& record);

 private:
  std::ofstream out_;
};

}  // namespace nimbrel
