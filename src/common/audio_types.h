#pragma once

#include <cstdint>

namespace nimbrel {

/// The sound effects; AudioController::sounds holds one clip per value, in this order.
enum class SoundType : int32_t {
  Click,
  CardUpgrade,
  CardUpgradeX5,
  CardUpgradeX10,
  CardUpgradeEarnings,
  EarningsCollection,
  NewGame,
  EnergyLuck,
  Win,
  Lose,
  Revive,
  VantorShoot,
  TrapezoidShoot,
  TricherShoot,
  ThinkerShoot,
  DriverShoot,
  EnemyDestroy,
  VantorDestroy,
  OrbHit,
};

/// The music tracks; AudioController::music holds one clip per value, in this order.
enum class MusicType : int32_t { Hub = 0, Game = 1 };

/// The mixer channels whose volume AudioManager::SetVolume sets.
enum class AudioChannel : int32_t { Master = 0, Sound = 1, Music = 2 };

/// The two volumes the music and sound switches set.
enum class VolumeType : int32_t { Off = 0, Max = 100 };

}  // namespace nimbrel
