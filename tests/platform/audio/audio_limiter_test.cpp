/*
 * Feeds made-up stereo mixes through the limiter, which changes the samples in place, and checks
 * the level, the shape and the gain that come out. Loud sums must stay under the ceiling without
 * being silenced, while quiet ones are just scaled by the headroom. The last tests look at the
 * limiter's memory: its gain recovers after a loud moment, and a sample that is not a finite
 * number leaves no trace in it.
 */
#include "platform/audio/audio_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nimbrel::platform {
namespace {

constexpr int kRate = 44100;
// The greatest absolute value a sample may have on the way out.
constexpr float kCeiling = 0.95f;
// A fixed factor on the whole mix, applied even when nothing needs limiting.
constexpr float kHeadroom = 0.7f;

// Stereo frames: `voices` sines at full scale each, of different pitches and phases, as many
// loud sounds starting together sum.
std::vector<float> chord(int voices, float seconds, float amplitude = 1.0f) {
  const size_t frames = size_t(seconds * float(kRate));
  std::vector<float> out(frames * 2, 0.0f);
  for (int v = 0; v < voices; ++v) {
    const float hz = 110.0f + 37.0f * float(v);
    const float phase = 0.7f * float(v);
    for (size_t f = 0; f < frames; ++f) {
      const float s = amplitude * std::sin(phase + 6.2831853f * hz * float(f) / float(kRate));
      out[2 * f] += s;
      // Odd voices are turned over in the right ear, so the two ears peak at different moments and
      // with different signs.
      out[2 * f + 1] += v % 2 ? -s : s;
    }
  }
  return out;
}

float peakOf(const std::vector<float>& s, size_t from = 0) {
  float p = 0.0f;
  for (size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

class AudioLimiterVoices : public ::testing::TestWithParam<int> {};

TEST_P(AudioLimiterVoices, NoSumOfSoundsPassesTheCeiling) {
  std::vector<float> s = chord(GetParam(), 0.5f);
  ASSERT_GT(peakOf(s), 0.9f);
  // One limiter serves all the blocks, so its gain carries over between them. A block is 2048
  // floats, that is 1024 stereo frames; of the 44100 floats here the last block gets the remaining
  // 1092, or 546 frames.
  AudioLimiter limiter(kRate, kHeadroom, kCeiling);
  // In the blocks the device asks for.
  for (size_t at = 0; at < s.size(); at += 2048)
    limiter.process(s.data() + at, std::min<size_t>(1024, (s.size() - at) / 2), 2);
  EXPECT_LE(peakOf(s), kCeiling);
  EXPECT_GT(peakOf(s), 0.5f * kCeiling) << "limited, not silenced";
}

INSTANTIATE_TEST_SUITE_P(Voices, AudioLimiterVoices, ::testing::Values(1, 2, 8, 40, 300));

// Two voices of 0.3 sum to 0.6 at most, and 0.6 * 0.7 = 0.42 is well below the ceiling, so the
// limiter has nothing to turn down.
TEST(AudioLimiter, AQuietMixPassesWithOnlyTheHeadroom) {
  const std::vector<float> in = chord(2, 0.2f, 0.3f);
  std::vector<float> out = in;
  AudioLimiter limiter(kRate, kHeadroom, kCeiling);
  limiter.process(out.data(), out.size() / 2, 2);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i] * kHeadroom) << i;
}

TEST(AudioLimiter, ALoudSoundIsTurnedDownNotSquared) {
  // A steady tone three times too loud keeps its shape: out over in stays one ratio.
  const std::vector<float> in = chord(1, 0.1f, 4.0f);
  std::vector<float> out = in;
  AudioLimiter limiter(kRate, kHeadroom, kCeiling);
  limiter.process(out.data(), out.size() / 2, 2);
  // 441 frames, or 10 ms, counted in floats of both ears. The 110 Hz tone reaches its first peak
  // after about 2.3 ms, so the gain has met the full level by then.
  const size_t settled = 2 * size_t(kRate / 100);  // after the first peak
  float lo = 1e9f, hi = 0.0f;
  for (size_t i = settled; i < in.size(); ++i) {
    // Near a zero crossing the ratio would be mostly rounding error, so samples below a quarter of
    // the peak are left out.
    if (std::fabs(in[i]) < 1.0f) continue;
    const float r = out[i] / in[i];
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_LT(hi - lo, 0.02f * hi);
}

TEST(AudioLimiter, TheGainComesBackAfterALoudMoment) {
  AudioLimiter limiter(kRate, kHeadroom, kCeiling, 0.25f);
  std::vector<float> loud = chord(30, 0.2f);
  limiter.process(loud.data(), loud.size() / 2, 2);
  EXPECT_LT(limiter.gain(), 0.2f);
  std::vector<float> quiet = chord(1, 1.5f, 0.2f);
  limiter.process(quiet.data(), quiet.size() / 2, 2);
  // gain() tells the limiting apart from the fixed headroom: it comes back to about 1, although
  // the quiet tone is still scaled by 0.7.
  EXPECT_GT(limiter.gain(), 0.99f);
}

TEST(AudioLimiter, ABrokenSumIsDroppedAndTheRestGoesOn) {
  std::vector<float> s = {0.1f,
                          0.1f,
                          std::numeric_limits<float>::quiet_NaN(),
                          0.2f,
                          std::numeric_limits<float>::infinity(),
                          0.0f,
                          0.3f,
                          -0.3f};
  AudioLimiter limiter(kRate, kHeadroom, kCeiling);
  limiter.process(s.data(), 4, 2);
  EXPECT_EQ(s[2], 0.0f);
  // The right ear held a good 0.2, but the frame is dropped as a whole.
  EXPECT_EQ(s[3], 0.0f);
  EXPECT_EQ(s[4], 0.0f);
  // The frame after the broken ones gets the plain headroom, so neither the NaN nor the infinity
  // has reached the gain.
  EXPECT_FLOAT_EQ(s[6], 0.3f * kHeadroom);
  EXPECT_FLOAT_EQ(s[7], -0.3f * kHeadroom);
}

}  // namespace
}  // namespace nimbrel::platform
