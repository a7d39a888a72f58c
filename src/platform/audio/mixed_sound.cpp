/*
 * Adds a clip's samples to an output buffer by linear interpolation, carrying the fractional read
 * position from call to call.
 */
#include "platform/audio/mixed_sound.h"

#include <cmath>

namespace nimbrel::platform {

bool MixedSound::mixInto(float* out, size_t frames, int channels, double step) {
  // Without samples a one-shot ends at once, while a repeating sound stays on, silent.
  if (!samples || samples->empty()) return repeats;
  const std::vector<int16_t>& s = *samples;
  const double n = double(s.size());
  if (!repeats && position >= n) return false;
  if (gain <= 0.0f) {
    position += step * double(frames);
    if (position < n) return true;
    position = repeats ? std::fmod(position, n) : n;
    return repeats;
  }
  const float scale = gain / 32768.0f;
  double pos = position;
  for (size_t f = 0; f < frames; ++f) {
    const size_t i = size_t(pos);
    // At pos 2.25 the value lies a quarter of the way from sample 2 to sample 3.
    const float t = float(pos - double(i));
    const float a = float(s[i]);
    // A sound that ends fades to its own last sample, a loop to its first.
    const float b = t > 0.0f ? float(i + 1 < s.size() ? s[i + 1] : repeats ? s[0] : s[i]) : a;
    const float v = (a + (b - a) * t) * scale;
    for (int c = 0; c < channels; ++c) out[f * size_t(channels) + size_t(c)] += v;
    pos += step;
    if (pos >= n) {
      if (!repeats) {
        position = n;
        return false;
      }
      // Keeps the overshoot, so the loop stays in time: with 100 samples, 100.5 becomes 0.5.
      pos = std::fmod(pos, n);
    }
  }
  position = pos;
  return true;
}

}  // namespace nimbrel::platform
