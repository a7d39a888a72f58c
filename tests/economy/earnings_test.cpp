#include "economy/earnings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "audio/audio_controller.h"
#include "audio/audio_manager.h"
#include "economy/save_keys.h"
#include "economy_fixture.h"
#include "flow/app.h"
#include "flow/earnings_controller.h"
#include "flow/game_controller.h"
#include "platform/audio/audio_source.h"

namespace nimbrel {
namespace {

class EarningsTest : public test::EconomyTest {
 protected:
  EarningsTest() {
    earnings = scene.createObject("Earnings")->addComponent<Earnings>();
    store.setLong(save_keys::EARNINGS, 18);
    store.save();
  }
  // Focus must go before the clock moves, because the loss records the moment the absence is
  // measured from. Negative seconds set the clock back.
  void away(double seconds) {
    firstFrame();
    focus(false);
    clock.advance(seconds);
    focus(true);
  }
  /// The root with App and an earnings overlay template that records what it was offered.
  void withApp() {
    // The factory runs each time the overlay is opened, so overlaysBuilt counts openings.
    scene.resources().addTemplate("Prefabs/Canvases/Earnings",
                                  [this](platform::Scene& s, const platform::Template&) {
                                    platform::GameObject* root = s.createTemplateRoot("Earnings");
                                    root->addComponent<EarningsController>();
                                    ++overlaysBuilt;
                                    return root;
                                  });
    scene.createObject("App")->addComponent<App>();
  }
  // Gives -1 when there is no overlay, so a missing one cannot pass for an offer of 0.
  int64_t offered() const { return EarningsController::I ? EarningsController::I->amount : -1; }
  Earnings* earnings;
  int overlaysBuilt = 0;
};

// The rate is 18 per minute. Exactly 60 s still pays nothing, 61 s pays one minute and 120 s pays
// two (36). The cap is 180 minutes, so 10800 s and a whole week both give 180 * 18 = 3240.
TEST_F(EarningsTest, EachWholeMinuteAfterTheFirstEarnsTheRateUpToThreeHours) {
  const struct {
    double seconds;
    int64_t earned;
  } rows[] = {
      {0, 0},     {59, 0},           {60, 0},       {61, 18},      {119, 18},      {120, 36},
      {600, 180}, {10799, 179 * 18}, {10800, 3240}, {10860, 3240}, {604800, 3240},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.seconds);
    // Absences add up, so the sum is cleared to make each row stand for its own absence.
    Earnings::suspended(0);
    away(r.seconds);
    EXPECT_EQ(Earnings::suspended(), r.earned);
    EXPECT_EQ(store.getLong(save_keys::SUSPENDED_EARNINGS), r.earned);
  }
}

TEST_F(EarningsTest, AbsencesAddUpAndTheRateIsReadOnReturn) {
  away(600);
  EXPECT_EQ(Earnings::suspended(), 180);
  // An upgrade while the application is away counts for the absence that ends now.
  focus(false);
  store.setLong(save_keys::EARNINGS, 40);
  clock.advance(600);
  focus(true);
  // Both absences last 10 minutes: 10 * 18 = 180 at the old rate, then 10 * 40 = 400 at the new
  // one.
  EXPECT_EQ(Earnings::suspended(), 180 + 400);
  EXPECT_TRUE(store.isCommitted(save_keys::SUSPENDED_EARNINGS));
}

TEST_F(EarningsTest, NegativeOrUnreadableAbsencesDoNothing) {
  withApp();
  away(-3600);
  EXPECT_EQ(Earnings::suspended(), 0);
  EXPECT_FALSE(store.hasKey(save_keys::SUSPENDED_EARNINGS));

  focus(false);
  // This must follow the focus loss, which would otherwise overwrite the text with a valid time.
  // With a readable time the hour would have earned money.
  store.setString(save_keys::LAST_SESSION_TIME, "garbage");
  clock.advance(3600);
  focus(true);
  EXPECT_EQ(Earnings::suspended(), 0);
  EXPECT_FALSE(store.hasKey(save_keys::SUSPENDED_EARNINGS));
  EXPECT_EQ(overlaysBuilt, 0);
}

// Every row adds 10 * 18 = 180. Running and Pause keep the sum waiting without an overlay, and
// opening one does not clear it, so the last row offers 720.
TEST_F(EarningsTest, TheOverlayOpensAtOnceOnlyInTheHub) {
  withApp();
  const struct {
    GameState state;
    int overlays;
    int64_t sum;
  } rows[] = {
      {GameState::Running, 0, 180},
      {GameState::Pause, 0, 360},
      {GameState::Off, 1, 540},  // shows everything that waited, not just this absence
      {GameState::Off, 2, 720},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.state));
    GameController::state = r.state;
    away(600);
    EXPECT_EQ(Earnings::suspended(), r.sum);
    EXPECT_EQ(overlaysBuilt, r.overlays);
    if (r.overlays > 0) {
      EXPECT_EQ(offered(), r.sum);
    }
    frames(1, 0.1f);
  }
}

TEST_F(EarningsTest, AShortAbsenceOpensNoOverlay) {
  // The game state is Off here, so the missing overlay is due to the zero earnings of a 60 s
  // absence, not to the state.
  withApp();
  away(60);
  EXPECT_EQ(overlaysBuilt, 0);
}

TEST_F(EarningsTest, TheSuspendedSumReloadsOnlyWhileItIsZeroOrLess) {
  store.setLong(save_keys::SUSPENDED_EARNINGS, 250);
  EXPECT_EQ(Earnings::suspended(), 250) << "a new run picks up what was left uncollected";
  store.setLong(save_keys::SUSPENDED_EARNINGS, 999);
  EXPECT_EQ(Earnings::suspended(), 250) << "a held positive sum is not read again";

  const int saves = store.saveCount();
  // Writing 0 replaces the stored 999 and commits at once. The held sum is then zero, so the later
  // 7 is read from the store.
  Earnings::suspended(0);
  EXPECT_EQ(store.saveCount(), saves + 1);
  EXPECT_TRUE(store.isCommitted(save_keys::SUSPENDED_EARNINGS));
  EXPECT_EQ(Earnings::suspended(), 0);
  store.setLong(save_keys::SUSPENDED_EARNINGS, 7);
  EXPECT_EQ(Earnings::suspended(), 7);
}

// Half the int64 maximum times 180 minutes would overflow, so the sum stops at the maximum. The
// second absence shows that adding to a full sum does not wrap either.
TEST_F(EarningsTest, HugeRatesSaturate) {
  store.setLong(save_keys::EARNINGS, std::numeric_limits<int64_t>::max() / 2);
  away(10800);
  EXPECT_EQ(Earnings::suspended(), std::numeric_limits<int64_t>::max());
  away(10800);
  EXPECT_EQ(Earnings::suspended(), std::numeric_limits<int64_t>::max());
}

TEST_F(EarningsTest, UpgradePlaysTheTwoUpgradeSoundsInOrder) {
  AudioManager manager;
  AudioController::resetStatics();
  auto* audioObject = scene.createObject("Audio");
  auto* audio = audioObject->addComponent<AudioController>();
  for (int i = 0; i < 19; ++i)
    audio->sounds.push_back(
        platform::AudioClip::make("sfx-" + std::to_string(i), std::vector<int16_t>(4410, 100)));
  AudioController::soundState(true);

  earnings->upgrade();
  std::vector<std::string> played;
  for (auto* child : audioObject->children())
    if (auto* source = child->getComponent<platform::AudioSource>())
      played.push_back(source->clip->name);
  EXPECT_EQ(played, (std::vector<std::string>{"sfx-1", "sfx-4"}));

  AudioController::resetStatics();
}

}  // namespace
}  // namespace nimbrel
