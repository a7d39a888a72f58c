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
  std::string problem;
  float seconds;
  std::string shown;
};

TEST(SaveNotice, ShowsAProblemWhileItLastsAndThatSavingWorksAgainForAMoment) {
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
    EXPECT_EQ(visible ? notice->label->text : "", step.shown);
  }
}

}  // namespace
}  // namespace nimbrel
