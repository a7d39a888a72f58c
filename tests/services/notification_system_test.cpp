/*
 * Checks the reminders scheduled when the player leaves: their texts, delays, ids and shuffled
 * order, and their cancellation on return. Most tests call NotificationSystem directly in a bare
 * scene, where a recording service keeps what was scheduled and the scene's random source is
 * seeded to make runs comparable. The last group drives the full game through focus changes, in
 * the hub and in battle.
 */
#include "services/notification_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "flow/app.h"
#include "flow/game_controller.h"
#include "platform/scene/scene.h"
#include "platform/services/recording_services.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using platform::LocalNotification;

// A bare scene whose only device service is a recording notification service.
class NotificationSystemTest : public ::testing::Test {
 protected:
  explicit NotificationSystemTest(uint64_t seed = 7)
      : scene(platform::Services{.notifications = &service}) {
    scene.makeCurrent();
    scene.random().setSeed(seed);
  }

  // Clears the recording and reseeds first, so the result depends on the arguments alone and not
  // on earlier calls. The list is returned as a copy, which lets a test hold several batches side
  // by side.
  std::vector<LocalNotification> send(int32_t count, int32_t freq, uint64_t seed) {
    service.scheduled.clear();
    scene.random().setSeed(seed);
    NotificationSystem::send(count, freq);
    return service.scheduled;
  }

  // Declared before scene, which is given its address, so it outlives the scene.
  platform::RecordingNotifications service;
  platform::Scene scene;
};

std::vector<int32_t> delays(const std::vector<LocalNotification>& ns) {
  std::vector<int32_t> out;
  for (const auto& n : ns) out.push_back(n.delayHours);
  return out;
}

TEST_F(NotificationSystemTest, OneFocusLossSchedulesTwelveRemindersEachTextTwice) {
  const auto sent = send(6, 2, 7);
  ASSERT_EQ(sent.size(), 12u);
  // The gaps grow from 2 to 4 to 6 hours and then stay at 6: after 2, 4 and 8 come nine more
  // steps, ending at 8 + 9 * 6 = 62.
  EXPECT_EQ(delays(sent), (std::vector<int32_t>{2, 4, 8, 14, 20, 26, 32, 38, 44, 50, 56, 62}));

  // Title and message form one key, so a title sent with another text's message would add a
  // seventh entry and fail the size check.
  std::map<std::pair<std::string, std::string>, int> uses;
  for (const auto& n : sent) ++uses[{n.title, n.message}];
  ASSERT_EQ(uses.size(), 6u) << "only the six texts, each paired with its own message";
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  for (const auto& record : NotificationSystem::notifications)
    EXPECT_EQ((uses[{record.title, record.message}]), 2) << record.title;

  for (const auto& n : sent) {
    EXPECT_EQ(n.ticker, n.message);
    EXPECT_TRUE(n.sound && n.vibration && n.light);
    EXPECT_EQ(n.smallIcon, "star");
    EXPECT_EQ(n.largeIcon, "notification_icon");
    EXPECT_FLOAT_EQ(n.smallIconColor.r, 0.611764f);
    EXPECT_FLOAT_EQ(n.smallIconColor.g, 0.152941f);
    EXPECT_FLOAT_EQ(n.smallIconColor.b, 0.690196f);
    EXPECT_FLOAT_EQ(n.smallIconColor.a, 1.0f);
    EXPECT_GE(n.id, 0);
    EXPECT_LT(n.id, std::numeric_limits<int32_t>::max());
  }
}

TEST_F(NotificationSystemTest, TheSixTextsAreTheFixedOnes) {
  const std::array<std::pair<const char*, const char*>, 6> expected{{
      {"INVASION!", "Monsters destroy our world!"},
      {"Are you ready?", "It's time to save the galaxy!"},
      {"Get into battle!", "How far can you go?!"},
      {"Cash waiting!", "Come back and collect your gold!"},
      {"Monsters are here!", "Galaxy needs you!"},
      {"Your spaceship awaits!", "The countdown: 3... 2... 1..."},
  }};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(NotificationSystem::notifications[i].title, expected[i].first);
    EXPECT_EQ(NotificationSystem::notifications[i].message, expected[i].second);
  }
}

TEST_F(NotificationSystemTest, TheShuffleDecidesWhichTextComesWhenAndIsRepeatableUnderASeed) {
  auto order = [](const std::vector<LocalNotification>& ns) {
    std::vector<std::string> titles;
    for (const auto& n : ns) titles.push_back(n.title);
    return titles;
  };
  const auto first = send(6, 2, 11);
  const auto again = send(6, 2, 11);
  const auto other = send(6, 2, 12);
  EXPECT_EQ(order(first), order(again));
  // The seed may move the texts but not the times, so the delays must match even though the seeds
  // differ.
  EXPECT_EQ(delays(first), delays(other));
  EXPECT_NE(order(first), order(other)) << "another seed puts the texts at other delays";
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].id, again[i].id);
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class SendCount : public NotificationSystemTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SendCount, ACountAboveSixBehavesAsSix) {
  // Both batches use seed 3, so a larger count that changed the random draws could show up as a
  // different order or id.
  const auto six = send(6, 2, 3);
  const auto asked = send(GetParam(), 2, 3);
  ASSERT_EQ(asked.size(), six.size());
  for (size_t i = 0; i < six.size(); ++i) {
    EXPECT_EQ(asked[i].title, six[i].title) << i;
    EXPECT_EQ(asked[i].delayHours, six[i].delayHours) << i;
    EXPECT_EQ(asked[i].id, six[i].id) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(NotificationSystem, SendCount, ::testing::Values(7, 12, 1000),
                         [](const auto& info) { return "Count" + std::to_string(info.param); });

TEST_F(NotificationSystemTest, ShuffleKeepsEveryElementOnce) {
  // Sizes 0 and 1 have nothing to swap and must still work. The names are distinct, so comparing
  // the sorted lists reveals a lost or doubled element.
  for (size_t n : {0u, 1u, 2u, 12u, 257u}) {
    std::vector<std::string> items;
    for (size_t i = 0; i < n; ++i) items.push_back("item" + std::to_string(i));
    std::vector<std::string> shuffled = items;
    NotificationSystem::shuffle(shuffled);
    std::vector<std::string> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(sorted, items) << n << " elements";
  }
}

TEST_F(NotificationSystemTest, ShuffleDrawsEveryOrderEquallyOften) {
  // A swap partner drawn from the whole array, or never the element itself, skews this at once.
  constexpr int kRuns = 60000;
  // Three elements have 6 orders, so each is expected 10000 times with a standard deviation of
  // about 91, which makes 400 a wide margin. A partner drawn from the whole array gives 27 equally
  // likely paths, and 4 or 5 of them per order mean about 8889 or 11111. Never picking the element
  // itself reaches only 2 orders, which the size check catches.
  std::map<std::vector<int>, int> seen;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<int> v{0, 1, 2};
    NotificationSystem::shuffle(v);
    ++seen[v];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, times] : seen) EXPECT_NEAR(times, kRuns / 6, 400);
}

TEST_F(NotificationSystemTest, CancelAllCancelsThroughTheService) {
  send(6, 2, 1);
  NotificationSystem::cancelAll();
  EXPECT_TRUE(service.scheduled.empty());
  // A count of exactly one also shows that send does not cancel anything itself.
  EXPECT_EQ(service.cancelCount, 1);
}

// The real scene: the reminders follow the application's focus, on either screen.
class ReminderFocus : public ::testing::TestWithParam<bool> {};

TEST_P(ReminderFocus, ALossSchedulesABatchAndTheNextGainCancelsIt) {
  testing::GameWorld w;
  w.frames(2);
  // The true case plays into a running battle first; the false case stays on the screen the game
  // starts with.
  if (GetParam()) {
    w.waitForInput();
    App::I->onPlayClick();
    ASSERT_TRUE(w.until([] { return GameController::state == GameState::Running; }));
  }
  EXPECT_TRUE(w.notifications.scheduled.empty()) << "nothing is scheduled while the game is up";
  const int cancelled = w.notifications.cancelCount;  // the start counts as a gain too

  w.focus(false);
  EXPECT_EQ(w.notifications.scheduled.size(), 12u);
  // Losing focus only schedules; the cancel belongs to the gain that follows.
  EXPECT_EQ(w.notifications.cancelCount, cancelled);
  w.frames(3);
  w.focus(true);
  EXPECT_TRUE(w.notifications.scheduled.empty());
  EXPECT_EQ(w.notifications.cancelCount, cancelled + 1);

  w.focus(false);
  EXPECT_EQ(w.notifications.scheduled.size(), 12u) << "each absence gets a fresh batch";
  // The last delay is 62 again, so a second absence counts from its own start and does not
  // continue the first batch.
  EXPECT_EQ(delays(w.notifications.scheduled).back(), 62);
  w.focus(true);
  EXPECT_TRUE(w.notifications.scheduled.empty());
  EXPECT_EQ(w.notifications.cancelCount, cancelled + 2);
}

INSTANTIATE_TEST_SUITE_P(NotificationSystem, ReminderFocus, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InBattle" : "InHub"; });

}  // namespace
}  // namespace nimbrel
