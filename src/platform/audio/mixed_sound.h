#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nimbrel::platform {

/// A sound mixed in from its clip's own mono 16-bit samples, once or pass after pass: converted
/// whole to the output's stereo floats it would take four times the memory.
struct MixedSound {
  std::shared_ptr<const std::vector<int16_t>> samples;
  double position = 0.0;  // in samples of the clip
  float gain = 0.0f;
  bool repeats = true;

  /// Adds up to `frames` frames into interleaved floats of `channels` channels, the same in
  /// each, at `step` clip samples a frame (read between samples when the rates differ), and
  /// moves on; a silenced sound moves on without a sound, as a playing one does. False once a
  /// sound that does not repeat has played to its end.
  bool mixInto(float* out, size_t frames, int channels, double step);
};

}  // namespace nimbrel::platform
