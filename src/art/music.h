#pragma once

#include <vector>

#include "platform/base/audio_clip.h"

namespace nimbrel::content {

/// Positions in the list musicTracks() returns.
enum class MusicTrack { Hub, Game };
inline constexpr int kMusicTrackCount = 2;

/// Both music loops, named "Hub" and "Game", 16 seconds each; loop them end to start. Each is
/// made on its first play.
std::vector<platform::AudioClipPtr> musicTracks();

}  // namespace nimbrel::content
