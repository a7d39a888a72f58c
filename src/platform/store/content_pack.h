#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/audio_clip.h"
#include "platform/base/image.h"
#include "platform/store/content_cache.h"

namespace nimbrel::platform {

/// The ranges a kept picture or clip must be in to be shown or played.
inline constexpr uint32_t kMaxPictureSide = 4096;
inline constexpr float kMinPixelsPerUnit = 1.0f;
inline constexpr float kMaxPixelsPerUnit = 10000.0f;
inline constexpr uint32_t kMaxClipSamples = uint32_t(AudioClip::kSampleRate) * 600;

/// Sprites and clips as bytes for the content cache, and back. Unpacking checks every length
/// against what is there and every number against its range above (no empty picture or clip):
/// bytes that do not hold exactly such a list give nothing.
void packSprites(const std::vector<SpritePtr>& sprites, ByteSink& out);
void packClips(const std::vector<AudioClipPtr>& clips, ByteSink& out);
std::vector<uint8_t> packSprites(const std::vector<SpritePtr>& sprites);
std::optional<std::vector<SpritePtr>> unpackSprites(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> packClips(const std::vector<AudioClipPtr>& clips);
std::optional<std::vector<AudioClipPtr>> unpackClips(const std::vector<uint8_t>& bytes);

}  // namespace nimbrel::platform
