#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/static_reset.h"

namespace nimbrel {

/// What took hit points from an enemy.
enum class DamageSource : uint8_t { OrbTouch, OrbContact, OrbParticles, HeroBullet };
inline constexpr size_t kDamageSourceCount = 4;

/// Running totals of the hit points enemies lost, by source; only what a hit really removed
/// counts, so a killing blow adds the hit points that were left, not its whole damage.
class DamageTally {
 public:
  using Totals = std::array<int64_t, kDamageSourceCount>;

  /// Adds hit points removed by source.
  static void add(DamageSource source, int64_t removed);
  /// The totals since the last reset, indexed by DamageSource.
  static const Totals& totals() { return totals_; }
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

 private:
  inline static Totals totals_{};
};

}  // namespace nimbrel
