/*
 * Runs a whole game world in its hub and checks what the player sees when coins are collected,
 * money changes or a tap on play is refused. Where a test needs a certain balance or energy, it
 * writes it to the store and saves before start(), then acts through a tap or Money::I. The
 * counters are animated, so a result belongs to a moment: the seconds waited before a check are
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "animation/count_up.h"
#include "animation/nudge.h"
#include "economy/data.h"
#include "economy/energy.h"
#include "economy/money.h"
#include "flow/app.h"
#include "flow/coin_target.h"
#include "platform/scene/camera.h"
#include "platform/scene/ui.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

// Scales a control's rectangle from canvas units to screen units by the width ratio: a canvas 540
// wide on a screen 1080 wide gives k = 2, used for both axes. A missing object, transform or
// canvas gives an empty rectangle, so callers check the width before trusting the position.
platform::Rect screenRectOf(GameWorld& w, const std::string& name) {
  platform::GameObject* o = w.find(name);
  auto* rt = o ? o->getComponent<platform::RectTransform>() : nullptr;
  if (!rt || !rt->canvas()) return {};
  platform::Rect r = rt->rect();
  float k = float(w.scene().screenWidth()) / rt->canvas()->referenceWidth;
  return {r.x * k, r.y * k, r.width * k, r.height * k};
}

struct WindowSize {
  int width;
  int height;
};

class CoinTarget : public ::testing::TestWithParam<WindowSize> {};

// Collected coins end on the hub's money counter, in every window shape.
TEST_P(CoinTarget, IsTheHubsMoneyCounter) {
  GameWorld w(1, GetParam().width, GetParam().height);
  w.frames(2);
  const platform::Vec2 end = platform::Camera::main()->worldToScreen(coinCounterTarget());
  const platform::Rect icon = screenRectOf(w, "CoinIcon");
  ASSERT_GT(icon.width, 0.0f);
  EXPECT_TRUE(icon.contains(end)) << end.x << "," << end.y << " not in the icon at " << icon.x
                                  << "," << icon.y;
  const platform::Rect money = screenRectOf(w, "Money");
  EXPECT_LT(icon.x, money.x) << "the icon is the counter's";
}

INSTANTIATE_TEST_SUITE_P(Windows, CoinTarget,
                         ::testing::Values(WindowSize{540, 960}, WindowSize{1280, 720},
                                           WindowSize{1080, 2400}));

std::string moneyShown(GameWorld& w) {
  return w.find("Money")->getComponent<platform::UIText>()->text;
}

TEST(MoneyCounter, CountsUpOnceTheCoinsHaveFlownAndDropsAtOnce) {
  GameWorld w;
  w.store.setLong("Money", 300);
  w.store.save();
  w.start();
  w.seconds(0.7f);
  ASSERT_EQ(moneyShown(w), "300");
  Money::I->add(500, true);
  w.frames(1);
  EXPECT_EQ(moneyShown(w), "300") << "the coins are still in the air";
  // This lands in the middle of the count, so both bounds are strict: at 300 it would not have
  // begun, at 800 it would be over already.
  w.seconds(0.75f);
  const auto* count = w.find("Money")->getComponent<layout::CountUp>();
  EXPECT_GT(count->shown(), 300.0);
  EXPECT_LT(count->shown(), 800.0);
  w.seconds(0.6f);
  EXPECT_EQ(moneyShown(w), "800");
  Money::I->subtract(200, true);
  w.frames(1);
  EXPECT_EQ(moneyShown(w), "600") << "a purchase shows at once";
}

TEST(EnergyCounter, ShakesAndFlashesWhenPlayIsRefused) {
  GameWorld w;
  w.store.setInt("Energy", 1);
  w.store.save();
  w.start();
  w.waitForInput();
  platform::GameObject* field = w.find("Energy");
  auto* text = field->getComponent<platform::UIText>();
  auto* rt = field->getComponent<platform::RectTransform>();
  // The resting colour and place are read before the tap, because the refusal changes both. The
  // end of the test compares with them exactly, so a small leftover offset fails.
  const platform::Color rest = text->color;
  const float restX = rt->anchoredPosition.x;
  w.tap(*w.find("Play"));
  w.seconds(0.1f);
  EXPECT_TRUE(field->getComponent<layout::Nudge>()->running());
  EXPECT_GT(text->color.r - text->color.g, 0.2f) << "red";
  // A refused play must not spend the one unit that is left.
  EXPECT_EQ(Data::energy, 1);
  w.seconds(0.6f);
  EXPECT_FALSE(field->getComponent<layout::Nudge>()->running());
  EXPECT_EQ(rt->anchoredPosition.x, restX);
  EXPECT_EQ(text->color.g, rest.g);
}

TEST(EnergyCounter, StaysStillWhenPlayIsPaid) {
  GameWorld w;
  w.waitForInput();
  w.tap(*w.find("Play"));
  w.seconds(0.1f);
  // After the same 0.1 s a refused tap is already shaking, as the test above shows, so a nudge at
  // rest here means that none was started.
  EXPECT_FALSE(w.scene().findObjectOfType<layout::Nudge>(true)->running());
}

}  // namespace
}  // namespace nimbrel
