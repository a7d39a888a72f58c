#pragma once

#include <vector>

#include "platform/audio_clip.h"
#include "scene/content/music.h"  // all the game's audio in one include

namespace nimbrel::content {

/// Positions in the list soundEffects() returns; each clip is named after its entry.
enum class SoundEffect {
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
  DriverShoot,  // loops without a seam
  EnemyDestroy,
  VantorDestroy,
  OrbHit,
};
inline constexpr int kSoundEffectCount = 19;

/// Every sound effect, in SoundEffect order.
std::vector<platform::AudioClipPtr> soundEffects();

}  // namespace nimbrel::content
