#include "platform/audio/mixed_sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimbrel::platform {
namespace {

std::shared_ptr<const std::vector<int16_t>> samplesOf(std::vector<int16_t> s) {
  return std::make_shared<const std::vector<int16_t>>(std::move(s));
}

// An output faster than the clip's rate (a browser's 48 kHz, say) reads between samples, and
// the last sample leads back into the first.
TEST(MixedSound, ReadsBetweenSamplesAndWrapsFromTheLastToTheFirst) {
  MixedSound loop{samplesOf({0, 8192, 16384, -8192}), 0.0, 1.0f};
  std::vector<float> out(2 * 10, 0.0f);
  loop.mixInto(out.data(), 10, 2, 0.5);
  const std::vector<float> want = {0, 4096, 8192, 12288, 16384, 4096, -8192, -4096, 0, 4096};
  for (size_t f = 0; f < want.size(); ++f) {
    EXPECT_FLOAT_EQ(out[2 * f], want[f] / 32768.0f) << "frame " << f;
    EXPECT_FLOAT_EQ(out[2 * f + 1], out[2 * f]) << "frame " << f;
  }
  EXPECT_DOUBLE_EQ(loop.position, 1.0);
}

// The loop adds to what is already in the stream, at its gain, and a silenced loop keeps its
// place in time so that it comes back where it would have been.
TEST(MixedSound, AddsAtItsGainAndRunsOnWhileSilenced) {
  MixedSound loop{samplesOf({1000, 2000, 3000}), 0.0, 0.5f};
  std::vector<float> out(3, 0.25f);
  loop.mixInto(out.data(), 3, 1, 1.0);
  EXPECT_FLOAT_EQ(out[0], 0.25f + 500.0f / 32768.0f);
  EXPECT_FLOAT_EQ(out[2], 0.25f + 1500.0f / 32768.0f);
  loop.gain = 0.0f;
  std::vector<float> quiet(4, 0.0f);
  loop.mixInto(quiet.data(), 4, 1, 1.0);
  EXPECT_EQ(quiet, std::vector<float>(4, 0.0f));
  EXPECT_DOUBLE_EQ(loop.position, 1.0) << "three samples and four silent frames on";
  loop.gain = 1.0f;
  std::vector<float> back(1, 0.0f);
  loop.mixInto(back.data(), 1, 1, 1.0);
  EXPECT_FLOAT_EQ(back[0], 2000.0f / 32768.0f);
}

// A sound that does not repeat plays its samples once, in the frames it has, and says when it
// has ended; silenced, it still ends when it would have.
TEST(MixedSound, AOneShotPlaysOnceAndEndsOnTime) {
  MixedSound once{samplesOf({1000, 2000, 3000}), 0.0, 1.0f, false};
  std::vector<float> out(5, 0.0f);
  EXPECT_FALSE(once.mixInto(out.data(), 5, 1, 1.0));
  const std::vector<float> want = {1000.0f / 32768.0f, 2000.0f / 32768.0f, 3000.0f / 32768.0f, 0,
                                   0};
  EXPECT_EQ(out, want);
  std::vector<float> after(2, 0.0f);
  EXPECT_FALSE(once.mixInto(after.data(), 2, 1, 1.0));
  EXPECT_EQ(after, std::vector<float>(2, 0.0f)) << "an ended sound adds nothing";

  MixedSound quiet{samplesOf({1000, 2000, 3000}), 0.0, 0.0f, false};
  EXPECT_TRUE(quiet.mixInto(out.data(), 2, 1, 1.0));
  EXPECT_FALSE(quiet.mixInto(out.data(), 1, 1, 1.0)) << "two frames and one more reach its end";
  MixedSound loop{samplesOf({1000, 2000, 3000}), 0.0, 0.0f, true};
  EXPECT_TRUE(loop.mixInto(out.data(), 7, 1, 1.0));
  EXPECT_DOUBLE_EQ(loop.position, 1.0);
}

}  // namespace
}  // namespace nimbrel::platform
