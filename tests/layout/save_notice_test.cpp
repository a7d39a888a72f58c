/*
 * Puts the store into a state, lets game time pass and compares the text the save notice shows
 * with the text expected at that moment. The first test walks one world through problems that come
 * and go; the second starts a world for each outcome of loading a save. A hidden label counts as
 * empty text in both.
 */
#include "layout/save_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

// What the notice shows after some seconds with the store in a state; empty when hidden.
struct Step {
  // Empty when saving works.
  std::string problem;
  float seconds;
  std::string shown;
};

TEST(SaveNotice, ShowsAProblemWhileItLastsAndThatSavingWorksAgainForAMoment) {
  // The steps share one world and their times add up, so their order matters. The good news is
  // still there 3.1 s after the problem ends and gone at 4.6 s. The first step shows that without
  // an earlier problem there is no such news.
  const std::vector<Step> steps = {
      {"", 1.0f, ""},
      {"the disk is full", 0.1f, "Progress can't be saved:\nthe disk is full"},
      {"the disk is full", 30.0f, "Progress can't be saved:\nthe disk is full"},
      {"the save file is read-only", 0.1f, "Progress can't be saved:\nthe save file is read-only"},
      {"", 0.1f, "Progress is saved again."},
      {"", 3.0f, "Progress is saved again."},
      {"", 1.5f, ""},
      {"", 10.0f, ""},
      {"the save file is in use by another program", 0.1f,
       "Progress can't be saved:\nthe save file is in use by another program"},
  };
  testing::GameWorld world;
  world.start();
  layout::SaveNotice* notice = layout::addSaveNotice(world.scene());
  ASSERT_NE(notice->label, nullptr);
  float elapsed = 0.0f;
  for (const Step& step : steps) {
    elapsed += step.seconds;
    SCOPED_TRACE("'" + step.problem + "' until " + std::to_string(elapsed) + " s");
    world.store.setSaveProblem(step.problem);
    world.seconds(step.seconds);
    const bool visible = notice->label->gameObject().activeInHierarchy();
    // Text left in a hidden label does not count, as the player can't see it.
    EXPECT_EQ(visible ? notice->label->text : "", step.shown);
  }
}

struct RecoveryCase {
  platform::SettingsStore::Recovery recovery;
  std::string shown;  // in the first seconds; empty when nothing shows
};

TEST(SaveNotice, SaysForAWhileThatADamagedSaveWasRestoredOrLost) {
  using Recovery = platform::SettingsStore::Recovery;
  const std::vector<RecoveryCase> cases = {
      {Recovery::None, ""},
      {Recovery::Restored,
       "The save was damaged. Restored the last copy:\nlevel 12, 34.567k money"},
      {Recovery::StartedAfresh,
       "The save was damaged and no copy could be used:\nthe game starts anew"},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.shown);
    testing::GameWorld world;
    // The restored message is built from these two values: level 12, and 34567 written as 34.567k.
    world.store.setInt("GameLevel", 12);
    world.store.setLong("Money", 34567);
    world.store.save();
    world.store.setRecovery(c.recovery);
    // The outcome is set before the game starts again, so the start already finds it.
    world.end();
    world.start();
    layout::SaveNotice* notice = layout::addSaveNotice(world.scene());
    const auto shown = [&] {
      return notice->label->gameObject().activeInHierarchy() ? notice->label->text : "";
    };
    world.seconds(0.1f);
    EXPECT_EQ(shown(), c.shown);
    // Brings the time to 9.1 s, with the text still up; the next wait ends at 10.6 s, when it must
    // be gone.
    world.seconds(9.0f);
    EXPECT_EQ(shown(), c.shown) << "it stays long enough to be read";
    world.seconds(1.5f);
    EXPECT_EQ(shown(), "") << "and then goes";
    world.store.setSaveProblem("the disk is full");
    world.seconds(0.1f);
    EXPECT_EQ(shown(), "Progress can't be saved:\nthe disk is full") << "it is told only once";
  }
}

}  // namespace
}  // namespace nimbrel
