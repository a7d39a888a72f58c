#include "platform/audio/audio_limiter.h"

#include <algorithm>
#include <cmath>

namespace nimbrel::platform {

AudioLimiter::AudioLimiter(int sampleRate, float headroom, float ceiling, float releaseSeconds)
    : headroom_(headroom),
      ceiling_(ceiling),
      release_(1.0f - std::exp(-1.0f / (std::max(1e-4f, releaseSeconds) * float(sampleRate)))) {}

void AudioLimiter::process(float* samples, size_t frames, int channels) {
  for (size_t f = 0; f < frames; ++f) {
    float* frame = samples + f * size_t(channels);
    float peak = 0.0f;
    bool finite = true;
    for (int c = 0; c < channels; ++c) {
      peak = std::max(peak, std::fabs(frame[c]));
      finite = finite && std::isfinite(frame[c]);
    }
    peak *= headroom_;
    if (!finite) {  // a broken sum is dropped, not passed on at full scale
      std::fill(frame, frame + channels, 0.0f);
      continue;
    }
    // At once down to what keeps this frame under the ceiling; slowly back up.
    // (A hair under, so that rounding cannot lift the frame over the ceiling.)
    const float wanted = peak > ceiling_ ? ceiling_ / peak * 0.9999f : 1.0f;
    gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release_;
    const float g = gain_ * headroom_;
    for (int c = 0; c < channels; ++c) frame[c] *= g;
  }
}

}  // namespace nimbrel::platform
