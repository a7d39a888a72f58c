// Numbers that sit side by side share a baseline, and an amount with its coin sits in the
// middle of its panel, whatever its width.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "economy/earnings.h"
#include "flow/app.h"
#include "flow/earnings_controller.h"
#include "flow/flow_screens.h"
#include "flow/gameover_controller.h"
#include "hero/progress_bar.h"
#include "platform/scene/ui.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

platform::Rect rectOf(platform::GameObject& o) {
  return o.getComponent<platform::RectTransform>()->rect();
}

// The text's baseline follows its box's middle and its size: both the same, one baseline.
TEST(AlignedNumbers, EnergyAndMoneyShareOneBaseline) {
  GameWorld w(5, 540, 960);
  w.start();
  w.seconds(1.0f);
  platform::GameObject* money = w.find("Money");
  platform::GameObject* energy = w.find("Energy");
  ASSERT_NE(money, nullptr);
  ASSERT_NE(energy, nullptr);
  const platform::Rect m = rectOf(*money), e = rectOf(*energy);
  EXPECT_FLOAT_EQ(m.y + 0.5f * m.height, e.y + 0.5f * e.height);
  EXPECT_FLOAT_EQ(m.height, e.height);
  EXPECT_FLOAT_EQ(money->getComponent<platform::UIText>()->fontSize,
                  energy->getComponent<platform::UIText>()->fontSize);
}

// The middle of coin-and-amount, from the coin's left edge to the end of the drawn text.
float rowMiddle(platform::GameObject& panel, platform::UIText& amount) {
  const platform::Rect coin = rectOf(*panel.find("Coin"));
  const platform::Rect text = rectOf(amount.gameObject());
  return 0.5f * (coin.x + text.x + amount.preferredWidth());
}

float middleOf(platform::GameObject& panel) {
  const platform::Rect r = rectOf(panel);
  return r.x + 0.5f * r.width;
}

class CentredAmount : public ::testing::TestWithParam<int64_t> {};

TEST_P(CentredAmount, TheVictoryRewardSitsInTheMiddle) {
  GameWorld w(5, 540, 960);
  testing::battleThen(w, 3, [&](GameWorld& g) {
    ProgressBar::I->addMoney(GetParam());
    testing::killLastEnemy();
    g.seconds(1.6f);
  });
  auto* over = w.scene().findObjectOfType<GameoverController>();
  ASSERT_NE(over, nullptr);
  platform::GameObject* panel = over->gameObject().find("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_NEAR(rowMiddle(*panel, *over->rewardField), middleOf(*panel), 3.0f)
      << over->rewardField->text;
}

TEST_P(CentredAmount, TheWelcomeAmountSitsInTheMiddle) {
  GameWorld w(5, 540, 960);
  w.start();
  w.waitForInput();
  Earnings::suspended(GetParam());
  App::I->callEarnings(GetParam());
  w.seconds(0.5f);
  auto* offer = w.scene().findObjectOfType<EarningsController>();
  ASSERT_NE(offer, nullptr);
  platform::GameObject* panel = offer->gameObject().find("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_NEAR(rowMiddle(*panel, *offer->earningsField), middleOf(*panel), 3.0f)
      << offer->earningsField->text;
}

INSTANTIATE_TEST_SUITE_P(Amounts, CentredAmount, ::testing::Values(7, 12345, 987654321));

}  // namespace
}  // namespace nimbrel
