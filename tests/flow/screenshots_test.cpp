/*
 * Brings the game to each listed screen, saves a picture of it and checks that its labels fit
 * their boxes. A table pairs each name with a function that plays its way to the screen, going
 * through a shared battle helper where a fight is needed. One parameterised test runs that
 * function in a new game, writes the image to a temporary folder, then measures the labels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "economy/data.h"
#include "economy/earnings.h"
#include "flow/app.h"
#include "flow_world.h"
#include "hero/progress_bar.h"
#include "platform/ui.h"
#include "support/temp_dir.h"

namespace nimbrel {
namespace {

using testing::enterBattle;
using testing::GameWorld;
using testing::killLastEnemy;
using testing::launchAt;
using testing::loseHero;
using testing::screenshotFile;
using testing::TempDir;

// Each screen a player meets in the flow, set up the way play reaches it.
struct Screen {
  const char* name;
  std::function<void(GameWorld&)> reach;
};

void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.name;
}

// The money is stored before start() so that the launch finds it, and the falling balance proves
// that the tap bought something.
void hubAfterPurchase(GameWorld& w) {
  w.store.setLong("Money", 1000);
  w.store.save();
  w.start();
  w.waitForInput();
  const int64_t before = Data::money;
  w.tap(*w.find("HeroCard"));
  EXPECT_LT(Data::money, before) << "the ship card was bought";
  w.seconds(1.0f);
}

void battleThen(GameWorld& w, int level, const std::function<void(GameWorld&)>& then) {
  launchAt(w, level);
  enterBattle(w);
  w.seconds(1.0f);
  then(w);
}

const Screen kScreens[] = {
    {"hub-first-launch", [](GameWorld& w) { w.seconds(1.0f); }},
    {"hub-after-purchase", hubAfterPurchase},
    {"pause",
     [](GameWorld& w) {
       battleThen(w, 10, [](GameWorld& g) {
         g.tap(*g.roots.footer[0]);
         g.seconds(0.5f);
       });
     }},
    {"revive",
     [](GameWorld& w) {
       battleThen(w, 3, [](GameWorld& g) {
         loseHero();
         // The offer lasts about three seconds, so this wait has to end before it runs out.
         g.seconds(2.6f);
       });
     }},
    {"gameover-win",
     [](GameWorld& w) {
       battleThen(w, 3, [](GameWorld& g) {
         ProgressBar::I->addMoney(12345);
         killLastEnemy();
         g.seconds(1.6f);
       });
     }},
    {"gameover-loss",
     [](GameWorld& w) {
       battleThen(w, 3, [](GameWorld& g) {
         loseHero();
         // Long enough for the unanswered revive offer to run out and the loss to appear.
         g.seconds(5.0f);
       });
     }},
    {"earnings",
     [](GameWorld& w) {
       w.waitForInput();
       Earnings::suspended(987654);
       App::I->callEarnings(987654);
       w.seconds(0.5f);
     }},
    {"settings",
     [](GameWorld& w) {
       w.waitForInput();
       w.tap(*w.find("Settings"));
       w.seconds(0.5f);
     }},
    {"rate-us",
     [](GameWorld& w) {
       // Level 4 is one on which the hub makes this offer by itself.
       launchAt(w, 4);
       w.seconds(1.0f);
     }},
    {"tutorial",
     [](GameWorld& w) {
       launchAt(w, 1);
       enterBattle(w);
       // The tutorial's button appears after three real seconds and then fades in, so a much
       // shorter wait would miss it.
       w.seconds(3.6f);
     }},
};

// Every label drawn on an active canvas, line by line, must fit the width of its box.
std::string overflowingLabels(GameWorld& w) {
  std::ostringstream out;
  for (platform::UIText* t : w.scene().findObjectsOfType<platform::UIText>()) {
    auto* rt = t->getComponent<platform::RectTransform>();
    if (!rt || t->text.empty() || t->fitWidth) continue;
    const std::string whole = t->text;
    std::istringstream lines(whole);
    std::string line;
    while (std::getline(lines, line)) {
      // preferredWidth() takes no text and measures the label's own, so each line is put into the
      // label in turn. The whole text must go back afterwards, or the label would keep only its
      // last line.
      t->text = line;
      const float need = t->preferredWidth();
      // Two units of leeway: a box of 100 accepts a line of 102 and reports one of 102.5.
      if (need > rt->rect().width + 2.0f)
        out << t->gameObject().name() << " \"" << line << "\" needs " << need << " of "
            << rt->rect().width << "\n";
    }
    t->text = whole;
  }
  return out.str();
}

class FlowScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(FlowScreens, AreSavedAndNoLabelOverflowsItsBox) {
  GameWorld w(5);
  GetParam().reach(w);
  TempDir folder;
  const std::string path = screenshotFile(folder, std::string("flow-") + GetParam().name + ".png");
  ASSERT_TRUE(w.backend().screenshot(w.scene(), path));
  EXPECT_EQ(overflowingLabels(w), "");
}

INSTANTIATE_TEST_SUITE_P(Flow, FlowScreens, ::testing::ValuesIn(kScreens), [](const auto& info) {
  std::string n = info.param.name;
  // hub-first-launch becomes hub_first_launch, as test names allow no hyphens.
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

}  // namespace
}  // namespace nimbrel
