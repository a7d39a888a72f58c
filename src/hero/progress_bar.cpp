/*
 * Tracks a battle from its first kill to the win. setup() measures the badges and derives the
 * fill's step from the enemy count; addProgress() then widens the fill by one step and tests for
 * the win. Money takes a separate path through addMoney(), which updates both the battle's total
 * and the balance.
 */
#include "hero/progress_bar.h"

#include <string>

#include "battle/battle_control.h"
#include "battle/battle_supply.h"
#include "battle/foe.h"
#include "common/saturating_math.h"
#include "economy/data.h"
#include "economy/letter_notation_system.h"
#include "economy/level.h"
#include "economy/money.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

using platform::GameObject;
using platform::RectTransform;
using platform::Ref;
using platform::UIText;

namespace {
RectTransform* rectOfChild(const GameObject& o, size_t index) {
  GameObject* c = o.child(index);
  return c ? c->getComponent<RectTransform>() : nullptr;
}

void setBadgeLabel(RectTransform* badge, const std::string& text) {
  GameObject* label = badge ? badge->gameObject().child(0) : nullptr;
  if (auto* t = label ? label->getComponent<UIText>() : nullptr) t->setText(text);
}

float widthOf(const Ref<RectTransform>& r) {
  return r ? r->size().x : 0.0f;
}
}  // namespace

void ProgressBar::resetStatics() {
  I.reset();
  levelMoney = 0;
  isWin = false;
}

void ProgressBar::awake() {
  if (!I) I = this;
}

platform::Routine ProgressBar::setup() {
  progress = rectOfChild(gameObject(), 1);
  Ref<RectTransform> curr = rectOfChild(gameObject(), 2);
  Ref<RectTransform> next = rectOfChild(gameObject(), 3);
  setBadgeLabel(curr.get(), std::to_string(Data::gameLevel));
  // Widened to 64 bits so that adding 1 cannot overflow at the highest level.
  setBadgeLabel(next.get(), std::to_string(int64_t(Data::gameLevel) + 1));
  // The badges take their labels' widths in the layout pass of this frame.
  co_await platform::NextFrame{};
  if (progress) {
    progress->setSize({0.0f, 30.0f});
    progress->anchoredPosition = {widthOf(curr) - float(PADDING), 0.0f};
  }
  // The fill gets what the badges leave free, plus one padding on each side. Two badges of 60
  // leave 680 - 120 + 40 = 600, which makes 30 per kill with 20 enemies.
  maxProgressWidth = float(BAR_WIDTH) - (widthOf(curr) + widthOf(next)) + float(2 * PADDING);
  progressUnit = maxProgressWidth / float(BattleSupply::enemyCount);
  // These resets come after the wait, so the total and isWin keep their old values until the next
  // frame.
  levelMoney = 0;
  updateMoneyField();
  isWin = false;
}

void ProgressBar::addMoney(int64_t amount) {
  levelMoney = addSaturated(levelMoney, amount);
  updateMoneyField();
  if (Money::I) Money::I->add(amount, false);
}

void ProgressBar::updateMoneyField() {
  if (moneyField)
    moneyField->setText(LetterNotationSystem::FormatNumber(double(levelMoney),
                                                           LetterNotationSystem::SHOWN_DECIMALS));
}

void ProgressBar::addProgress() {
  if (progress) progress->setSize({progress->size().x + progressUnit, 30.0f});
  checkWin();
}

void ProgressBar::checkWin() {
  // The test is for equality, so it has to run after every single kill; a count that jumped past
  // the total would not win. isWin keeps a later call from adding a second level.
  if (isWin || Foe::kills != BattleSupply::enemyCount) return;
  isWin = true;
  Level::add();
  if (BattleControl::I) BattleControl::I->stopGame(true);
}

}  // namespace nimbrel
