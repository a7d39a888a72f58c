#pragma once

#include <vector>

#include "art/music.h"  // all the game's audio in one include
#include "common/audio_types.h"
#include "platform/base/audio_clip.h"

namespace nimbrel::content {

/// Positions in the list soundEffects() returns are the game's sound types; each clip is
/// named after its entry. DriverShoot loops without a seam.
using SoundEffect = SoundType;
inline constexpr int kSoundEffectCount = 19;

/// Every sound effect, in SoundEffect order, each made on its first play.
std::vector<platform::AudioClipPtr> soundEffects();

}  // namespace nimbrel::content
