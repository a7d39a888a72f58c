#pragma once

namespace nimbrel {

/// Rounds amounts down to what the letter notation shows with one decimal.
class NearestFlooringSystem {
 public:
  /// value rounded down to a tenth of its letter unit (1234 -> 1200); 0 below 1.
  static double Floor(double value);
};

}  // namespace nimbrel
