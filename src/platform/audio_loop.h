#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nimbrel::platform {

/// A looping sound (the music) mixed in from its own mono 16-bit samples, pass after pass:
/// converted whole to the output's stereo floats it would take four times the memory.
struct AudioLoop {
  std::shared_ptr<const std::vector<int16_t>> samples;
  double position = 0.0;  // in samples of the clip
  float gain = 0.0f;

  /// Adds `frames` frames into interleaved floats of `channels` channels, the same in each,
  /// at `step` clip samples a frame (read between samples when the rates differ), and moves
  /// on; a silenced loop moves on without a sound, as a playing sound does.
  void mixInto(float* out, size_t frames, int channels, double step);
};

}  // namespace nimbrel::platform
