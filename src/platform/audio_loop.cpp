/*
 * Mixes a looping clip into the output and keeps its fractional position between calls, so each
 * block continues where the last ended.
 */
#include "platform/audio_loop.h"

#include <cmath>

namespace nimbrel::platform {

void AudioLoop::mixInto(float* out, size_t frames, int channels, double step) {
  if (!samples || samples->empty()) return;
  const std::vector<int16_t>& s = *samples;
  const double n = double(s.size());
  if (gain <= 0.0f) {
    position = std::fmod(position + step * double(frames), n);
    return;
  }
  const float scale = gain / 32768.0f;
  double pos = position;
  for (size_t f = 0; f < frames; ++f) {
    const size_t i = size_t(pos);
    const float t = float(pos - double(i));
    const float a = float(s[i]);
    // At position 2.25 the result is three quarters of sample 2 and one quarter of sample 3; after
    // the last sample comes the first, which closes the loop.
    const float b = t > 0.0f ? float(s[i + 1 < s.size() ? i + 1 : 0]) : a;
    const float v = (a + (b - a) * t) * scale;
    for (int c = 0; c < channels; ++c) out[f * size_t(channels) + size_t(c)] += v;
    pos += step;
    if (pos >= n) pos = std::fmod(pos, n);
  }
  position = pos;
}

}  // namespace nimbrel::platform
