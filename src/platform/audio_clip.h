#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nimbrel::platform {

/// A sound: mono 16-bit samples at a fixed rate, synthesised by the game's own content code.
struct AudioClip : std::enable_shared_from_this<AudioClip> {
  static constexpr int kSampleRate = 44100;
  std::string name;
  std::vector<int16_t> samples;
  /// Stable id for caches of mixer chunks.
  uint64_t id = 0;

  /// Length in seconds.
  float length() const { return float(samples.size()) / float(kSampleRate); }
  static std::shared_ptr<AudioClip> make(std::string name, std::vector<int16_t> samples);
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace nimbrel::platform
