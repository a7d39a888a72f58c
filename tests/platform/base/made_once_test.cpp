/*
 * Checks that a value with a maker callback is built on first use and only once, even when several
 * threads ask together. The first test drives MadeOnce directly, the second sees the same delay
 * through Sprite::later and AudioClip::later. Both count the calls inside the maker.
 */
#include "platform/base/made_once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/audio_clip.h"
#include "platform/base/image.h"

namespace nimbrel::platform {
namespace {

TEST(MadeOnce, ThreadsAskingAtOnceGetOneValueMadeOnce) {
  std::atomic<int> calls{0};
  MadeOnce<std::vector<int>> value([&] {
    ++calls;
    // The pause keeps the maker running while the other threads arrive. Without it the first
    // thread could be done before the next one starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::vector<int>{1, 2, 3};
  });
  EXPECT_FALSE(value.made());
  std::vector<const std::vector<int>*> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the vector needs no lock. Keeping addresses shows
  // that all threads got the same object and not equal copies.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &value.get(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(value.made());
  for (const auto* s : seen) {
    EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(*s, (std::vector<int>{1, 2, 3}));
  }
}

TEST(MadeOnce, SpritesAndClipsMadeLaterWaitForTheirFirstUse) {
  int pictures = 0, sounds = 0;
  auto sprite = Sprite::later("later", 50.0f, [&] {
    ++pictures;
    return std::make_shared<const Image>(10, 4, 0xff00ff00u);
  });
  auto clip = AudioClip::later("beep", [&] {
    ++sounds;
    return std::make_shared<const AudioClip::Samples>(AudioClip::kSampleRate / 2, int16_t(7));
  });
  EXPECT_FALSE(sprite->made());
  EXPECT_FALSE(clip->made());
  EXPECT_EQ(pictures + sounds, 0) << "made before anyone asked";
  // 10 x 4 pixels at 50 pixels to the unit give 0.2 x 0.08.
  EXPECT_FLOAT_EQ(sprite->worldWidth(), 0.2f);
  EXPECT_FLOAT_EQ(sprite->worldHeight(), 0.08f);
  EXPECT_EQ(sprite->image()->at(9, 3), 0xff00ff00u);
  // Half of kSampleRate samples last half a second.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->samples().front(), 7);
  EXPECT_TRUE(sprite->made());
  EXPECT_TRUE(clip->made());
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(sounds, 1);

  auto ready = Sprite::make("now", Image(2, 2), 100.0f);
  EXPECT_TRUE(ready->made());
  EXPECT_NE(ready->id, sprite->id);
  // A maker that gives nothing leaves an empty clip, not a crash.
  auto silent = AudioClip::later("none", [] { return nullptr; });
  EXPECT_TRUE(silent->samples().empty());
}

}  // namespace
}  // namespace nimbrel::platform
