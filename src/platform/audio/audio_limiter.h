#pragma once

#include <cstddef>

namespace nimbrel::platform {

/// The master bus's last stage: a fixed headroom, then a peak limiter that lowers the gain
/// at once when a frame would pass the ceiling and lets it recover slowly, so that no number
/// of sounds playing together ever reaches full scale.
class AudioLimiter {
 public:
  /// Headroom as a linear gain (0.7 is about -3 dB), the ceiling as a share of full scale,
  /// and the release time in seconds at a sample rate.
  AudioLimiter(int sampleRate, float headroom = 0.7f, float ceiling = 0.95f,
               float releaseSeconds = 0.25f);
  /// Limits interleaved frames of `channels` float samples in place.
  void process(float* samples, size_t frames, int channels);
  /// The gain applied to the last frame, after the headroom.
  float gain() const { return gain_; }

 private:
  float headroom_;
  float ceiling_;
  float release_;  // share of the way back to unity gain per frame
  float gain_ = 1.0f;
};

}  // namespace nimbrel::platform
