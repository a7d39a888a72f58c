/*
 * Plays the game by itself: each update deals with an open overlay, steers the orb in battle or,
 * in the hub, buys an upgrade, starts a battle or quits after the set number. It either uses the
 * pointer and calls the controllers directly or, under keysOnly, moves the focus step by step and
 * presses the focused control. A battle's record opens in startBattle and closes in endCollect,
 * which adds it to the summary and hands it to onBattle. After a key press, settling_ holds
 * everything back for two updates, and bookkeeping that needs the result waits in afterPress_.
 */
#include "autoplay/autoplayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "autoplay/upgrade_advisor.h"
#include "common/saturating_math.h"
#include "economy/card.h"
#include "economy/data.h"
#include "flow/app.h"
#include "flow/earnings_controller.h"
#include "flow/game_controller.h"
#include "flow/gameover_controller.h"
#include "flow/pause_controller.h"
#include "flow/quit_controller.h"
#include "flow/rate_us_controller.h"
#include "flow/revive_controller.h"
#include "flow/settings_controller.h"
#include "flow/tutorial.h"
#include "hero/orb.h"
#include "hero/progress_bar.h"
#include "hero/vantor.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "platform/scene/ui.h"

namespace nimbrel {

using platform::GameObject;

namespace {
// The player waits this long between actions in the hub, like a person reading the screen.
constexpr float kHubPause = 0.4f;
// A press held this many frames with the orb still on its orbit began off the play area.
constexpr int32_t kStuckFrames = 3;
// The orb's share assumed before anything was measured.
constexpr double kFirstOrbShare = 0.5;

// The overlay's collect control that pays most: "CollectX3" pays 3 times, "Collect" once.
platform::Button* bestCollect(GameObject& overlay) {
  // "CollectX3" has nine characters with an X at index 7, so the number is read from index 8; a
  // plain "Collect" is too short for that and counts as 1. The first control wins a tie, and a
  // number that reads as 0 is not chosen. Returns nullptr when no control can be clicked.
  platform::Button* best = nullptr;
  long bestTimes = 0;
  for (platform::Button* b : overlay.getComponentsInChildren<platform::Button>()) {
    const std::string& name = b->gameObject().name();
    if (!b->interactable || !b->onClick || name.rfind("Collect", 0) != 0) continue;
    const long times = name.size() > 8 && name[7] == 'X' ? std::atol(name.c_str() + 8) : 1;
    if (times > bestTimes) {
      bestTimes = times;
      best = b;
    }
  }
  return best;
}

std::string percent(int64_t part, int64_t whole) {
  char buf[32];
  // A whole of 0 prints as 0.00 %, which avoids a division by zero before any damage was dealt.
  std::snprintf(buf, sizeof buf, "%.2f %%", whole > 0 ? 100.0 * double(part) / double(whole) : 0.0);
  return buf;
}

int64_t sum(const DamageTally::Totals& t, std::initializer_list<DamageSource> sources) {
  int64_t total = 0;
  for (DamageSource s : sources) total = addSaturated(total, t[size_t(s)]);
  return total;
}

// Returns 0 when no live card has this type.
int32_t levelOf(const char* cardType) {
  for (auto& ref : Card::cards)
    if (Card* c = ref.get(); c && c->cardType == cardType) return c->level;
  return 0;
}
}  // namespace

int64_t AutoplaySummary::orbDamage() const {
  return sum(damage,
             {DamageSource::OrbTouch, DamageSource::OrbContact, DamageSource::OrbParticles});
}

// Adds up only the sources that text lists, so the orb and ship shares make up 100 % apart from
// rounding.
int64_t AutoplaySummary::totalDamage() const {
  return addSaturated(orbDamage(), damage[size_t(DamageSource::HeroBullet)]);
}

std::string AutoplaySummary::text(bool realTime) const {
  const int64_t total = totalDamage();
  const auto share = [&](DamageSource s) { return percent(damage[size_t(s)], total); };
  std::ostringstream o;
  o << "Autoplay summary\n"
    << "  battles won:      " << battlesWon << "\n"
    << "  battles lost:     " << battlesLost << "\n"
    << "  level reached:    " << levelReached << "\n"
    << "  money earned:     " << moneyEarned << "\n"
    << "  money spent:      " << moneySpent << " (" << upgradesBought << " upgrades)\n"
    << "  revives taken:    " << revivesTaken << "\n"
    << "  damage dealt:     " << total << "\n"
    << "  orb share:        " << percent(orbDamage(), total) << " (touch "
    << share(DamageSource::OrbTouch) << ", contact " << share(DamageSource::OrbContact)
    << ", particles " << share(DamageSource::OrbParticles) << ")\n"
    << "  ship share:       " << share(DamageSource::HeroBullet) << "\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", simulatedSeconds);
  o << "  simulated time:   " << buf << " s";
  std::snprintf(buf, sizeof buf, "%.2f", gameSeconds);
  o << " (game time " << buf << " s)\n";
  // Real time comes from the steady clock and differs from run to run, so it is printed only on
  // request.
  if (realTime) {
    std::snprintf(buf, sizeof buf, "%.2f", realSeconds);
    o << "  real time:        " << buf << " s\n";
  }
  return o.str();
}

void Autoplayer::start() {
  began_ = std::chrono::steady_clock::now();
  pilot_.emplace(*profile);
}

void Autoplayer::update() {
  if (finished_) return;
  // After a key press settling_ is 2, so the next two updates do nothing and the third runs
  // afterPress_. That gives the press time to take effect before its result is read.
  if (settling_ > 0) {
    --settling_;
    return;
  }
  // The exchange empties the member before the call, so the callback runs once.
  if (afterPress_) std::exchange(afterPress_, nullptr)();
  if (keysOnly ? handleOverlaysByKeys() : handleOverlays()) return;
  if (Data::isGame)
    inBattle();
  else
    inHub();
}

// Handles at most one overlay per update, the first that matches; true keeps the battle and hub
// steps out of this update.
bool Autoplayer::handleOverlays() {
  platform::Scene& s = scene();
  if (Tutorial::isTutorial) {
    if (auto* t = s.findObjectOfType<Tutorial>(); t && t->action && t->action->activeSelf())
      t->showNextPart();
    // Returns true even when there is no part to advance, so nothing else acts while the tutorial
    // runs.
    return true;
  }
  if (auto* r = s.findObjectOfType<ReviveController>()) {
    releasePointer();
    ++summary_.revivesTaken;
    r->onRevive();
    return true;
  }
  if (auto* g = s.findObjectOfType<GameoverController>()) {
    releasePointer();
    collect(g->gameObject(), g->winObject && g->winObject->activeSelf());
    return true;
  }
  if (auto* p = s.findObjectOfType<PauseController>()) {
    p->CallResume();
    p->CallDestroy();
    return true;
  }
  if (auto* e = EarningsController::I.get(); e && e->gameObject().activeInHierarchy()) {
    // The gain is the difference in balance around the click, so a multiplied payout is counted
    // without knowing its factor.
    const int64_t before = Data::money;
    if (platform::Button* b = bestCollect(e->gameObject()))
      b->onClick();
    else
      e->onCollect();
    summary_.moneyEarned =
        addSaturated(summary_.moneyEarned, subtractSaturated(Data::money, before));
    return true;
  }
  if (auto* r = s.findObjectOfType<RateUsController>()) {
    r->onClose();
    return true;
  }
  if (auto* st = s.findObjectOfType<SettingsController>()) {
    st->onClose();
    return true;
  }
  return false;
}

// Takes the collect that pays most and closes the battle's record.
void Autoplayer::collect(GameObject& overlay, bool won) {
  // Must come before the click, because it notes the balance that endCollect compares with. The
  // keys' path uses the same pair but leaves updates between them.
  beginCollect(won);
  if (platform::Button* b = bestCollect(overlay))
    b->onClick();
  else if (auto* g = overlay.getComponent<GameoverController>())
    g->onCollect();
  endCollect();
}

void Autoplayer::beginCollect(bool won) {
  moneyBeforeCollect_ = Data::money;
  ++(won ? summary_.battlesWon : summary_.battlesLost);
  battle_.won = won;
}

void Autoplayer::endCollect() {
  // The level's money was in the balance before the collect, so the difference alone would miss
  // it. With 50 from the level and a balance going from 150 to 250, the reward is 50 + 100 = 150.
  const int64_t paid = ProgressBar::levelMoney;  // already in the balance
  battle_.reward = addSaturated(paid, subtractSaturated(Data::money, moneyBeforeCollect_));
  battle_.money = Data::money;
  const DamageTally::Totals& now = DamageTally::totals();
  for (size_t i = 0; i < now.size(); ++i) {
    // The tally runs on across battles, so a battle's damage is the total now less the total at
    // its start: 200 after 130 makes 70.
    battle_.damage[i] = now[i] - damageAtStart_[i];
    summary_.damage[i] = addSaturated(summary_.damage[i], battle_.damage[i]);
  }
  battle_.seconds = scene().time().realtime - battleBegan_;
  summary_.moneyEarned = addSaturated(summary_.moneyEarned, battle_.reward);
  // Lets inHub start the next battle.
  battleOn_ = false;
  if (onBattle) onBattle(battle_);
}

void Autoplayer::inHub() {
  releasePointer();
  steer({});
  // Wait for the transitions and the input to come up, as a player would.
  GameObject* es = scene().findWithTag("eventSystem");
  auto* dispatcher = es ? es->getComponent<platform::EventSystem>() : nullptr;
  if (!dispatcher || !dispatcher->enabled()) return;
  if (App::I && App::I->blockerCanvas && App::I->blockerCanvas->activeSelf()) return;
  if (GameController::state != GameState::Off) return;
  // Time counts only once the checks above have passed, so the pause starts when the hub is ready
  // for input.
  idle_ += platform::Time::unscaledDeltaTime();
  if (idle_ < kHubPause) return;
  if (!keysOnly) idle_ = 0.0f;  // the keys' player pauses once per action, not per step
  // Tested before buying, so nothing is spent after the last battle.
  if (summary_.battlesWon + summary_.battlesLost >= battles) {
    finish();
    return;
  }
  if (buyUpgrade()) return;
  // Reached only when there was nothing to buy, so upgrades come before the next battle. battleOn_
  // prevents a second start while the first is still under way.
  if (Data::energy >= 2 && App::I && !battleOn_) startBattle();
}

// One purchase per pause, of the card worth most per coin.
bool Autoplayer::buyUpgrade() {
  std::vector<Card*> cards;
  for (auto& ref : Card::cards)
    if (Card* c = ref.get()) cards.push_back(c);
  // The orb's share tells the advisor how much of the damage so far came from the orb; the
  // cheapest choice ignores it.
  Card* best = profile->buying == UpgradeChoice::Cheapest
                   ? UpgradeAdvisor::cheapest(cards, Data::money)
                   : UpgradeAdvisor(orbShare()).pick(cards, Data::money);
  if (!best) return false;
  if (keysOnly) {
    // Price and card are read before the press, since the purchase may change the price.
    const int64_t price = best->price;
    // True although nothing was bought yet: the focus is still on its way to the card, and
    // startBattle must not move it toward Play meanwhile.
    if (!pressByKeys(best->getComponent<platform::Button>())) return true;
    summary_.moneySpent += price;
    ++summary_.upgradesBought;
    idle_ = 0.0f;
    return true;
  }
  summary_.moneySpent += best->price;
  ++summary_.upgradesBought;
  best->onPurchase();
  return true;
}

// The summary's damage grows only in endCollect, so the share stays the same between battles. 300
// orb damage out of 400 gives 0.75.
double Autoplayer::orbShare() const {
  const int64_t total = summary_.totalDamage();
  return total > 0 ? double(summary_.orbDamage()) / double(total) : kFirstOrbShare;
}

void Autoplayer::startBattle() {
  if (keysOnly) {
    GameObject* play = App::I->mainCanvas ? App::I->mainCanvas->find("Play") : nullptr;
    // The keys' player comes through here once per update until Play has the focus; the record
    // below is opened only in the update that presses it.
    if (!pressByKeys(play ? play->getComponent<platform::Button>() : nullptr)) return;
    idle_ = 0.0f;
  }
  battleOn_ = true;
  battle_ = BattleRecord{};
  battle_.level = Data::gameLevel;
  battle_.heroLevel = levelOf("Vantor");
  battle_.orbLevel = levelOf("Orb");
  battle_.earningsLevel = levelOf("Earnings");
  damageAtStart_ = DamageTally::totals();
  battleBegan_ = scene().time().realtime;
  // Called last, so the levels, damage and time above are noted before the click changes anything.
  if (!keysOnly) App::I->onPlayClick();
}

// One step a frame, as keys repeat: Tab until the control has the focus, then Enter.
bool Autoplayer::pressByKeys(platform::Button* control) {
  GameObject* es = scene().findWithTag("eventSystem");
  auto* dispatcher = es ? es->getComponent<platform::EventSystem>() : nullptr;
  // A missing control moves no focus and reports no press.
  if (!control || !dispatcher) return false;
  platform::Input& input = scene().input();
  // Returns true only in the update that presses, so callers can count on true as one action; each
  // focus step returns false.
  if (dispatcher->focused() == control) {
    input.act(platform::InputAction::PressFocused);
    settling_ = 2;
    return true;
  }
  input.act(platform::InputAction::FocusNext);
  return false;
}

// Keyboard counterpart of handleOverlays. The result says that an overlay is open, not that a
// control was pressed, so callers must not count on it for bookkeeping.
bool Autoplayer::handleOverlaysByKeys() {
  platform::Scene& s = scene();
  auto pressIn = [&](GameObject& overlay, const char* name) {
    GameObject* o = overlay.find(name);
    auto* b = o && o->activeInHierarchy() ? o->getComponent<platform::Button>() : nullptr;
    return b ? pressByKeys(b) : false;
  };
  if (Tutorial::isTutorial) {
    if (auto* t = s.findObjectOfType<Tutorial>(); t && t->action && t->action->activeSelf())
      pressIn(t->gameObject(), "Next");
    return true;
  }
  if (auto* r = s.findObjectOfType<ReviveController>()) {
    steer({});
    if (pressIn(r->gameObject(), "Revive")) ++summary_.revivesTaken;
    return true;
  }
  if (auto* g = s.findObjectOfType<GameoverController>()) {
    steer({});
    if (pressByKeys(bestCollect(g->gameObject()))) {
      // The balance is noted in the same update as the press, and endCollect reads it again once
      // the press has settled.
      beginCollect(g->winObject && g->winObject->activeSelf());
      afterPress_ = [this] { endCollect(); };
    }
    return true;
  }
  if (s.findObjectOfType<PauseController>() || s.findObjectOfType<RateUsController>() ||
      s.findObjectOfType<SettingsController>() || s.findObjectOfType<QuitController>()) {
    steer({});
    s.input().act(platform::InputAction::Back);
    settling_ = 2;
    return true;
  }
  if (auto* e = EarningsController::I.get(); e && e->gameObject().activeInHierarchy()) {
    if (pressByKeys(bestCollect(e->gameObject())))
      afterPress_ = [this, before = Data::money] {
        summary_.moneyEarned =
            addSaturated(summary_.moneyEarned, subtractSaturated(Data::money, before));
      };
    return true;
  }
  return false;
}

void Autoplayer::steer(platform::Vec2 v) {
  // Only changes reach the input, so callers may ask for the same direction, or for none, in every
  // update.
  if (v.x == keysHeld_.x && v.y == keysHeld_.y) return;
  keysHeld_ = v;
  scene().input().steer(v);
}

// The keys that point nearest the pilot's aim from where the orb is: one, or two for a
// diagonal, in the eight ways a keyboard has.
void Autoplayer::steerByKeys() {
  const std::optional<platform::Vec2> at = pilot_ ? pilot_->aim(scene()) : std::nullopt;
  const platform::Camera* cam = platform::Camera::main();
  // With nothing to aim at the keys are let go, or the orb would keep to its last direction.
  if (!at || !cam || !Orb::I) return steer({});
  const platform::Vec2 orb = cam->worldToScreen(Orb::I->position());
  const float dx = at->x - orb.x, dy = at->y - orb.y;
  const float length = std::hypot(dx, dy);
  if (length < 1.0f) return;  // there: keep the keys as they are
  // A key counts when its way lies within 67.5 degrees of the aim's.
  const float lean = 0.38268343f * length;  // sin 22.5 degrees
  // For an aim 30 right and 10 up or down the length is about 31.6 and lean about 12.1, so only
  // the sideways key counts. At 30 and 20 lean is about 13.8 and both count; k then scales the
  // pair back to length 1.
  const float x = dx > lean ? 1.0f : dx < -lean ? -1.0f : 0.0f;
  const float y = dy > lean ? 1.0f : dy < -lean ? -1.0f : 0.0f;
  const float k = x != 0.0f && y != 0.0f ? 0.70710678f : 1.0f;
  steer({x * k, y * k});
}

void Autoplayer::inBattle() {
  if (GameController::state == GameState::Pause || Vantor::isDestroying) {
    releasePointer();
    steer({});
    return;
  }
  if (keysOnly)
    steerByKeys();
  else
    steerOrb();
}

void Autoplayer::steerOrb() {
  if (!pilot_) return;
  const std::optional<platform::Vec2> aimed = pilot_->aim(scene());
  // No aim means no touch; a later aim starts with a fresh press.
  if (!aimed) {
    releasePointer();
    return;
  }
  const platform::Vec2 at = reach(*aimed);
  // Kept after a release as well, so the next press starts from where the hand last was.
  hand_ = at;
  platform::Input& input = scene().input();
  if (!pressed_) {
    input.press(at);
    pressed_ = true;
    framesOnOrbit_ = 0;
    return;
  }
  input.move(at);
  // A press that began on a control leaves the orb on its orbit: lift and press again.
  const bool onOrbit = Orb::I && Orb::I->gameObject().parent();
  framesOnOrbit_ = onOrbit ? framesOnOrbit_ + 1 : 0;
  // The third update in a row on the orbit lifts the pointer, and the next one with an aim presses
  // again. One update off the orbit sets the count back to 0.
  if (framesOnOrbit_ >= kStuckFrames) releasePointer();
}

// As far toward the wanted point as the hand gets in one frame; lifted or not, a finger
// or a mouse travels between two points.
platform::Vec2 Autoplayer::reach(platform::Vec2 wanted) const {
  const platform::Camera* cam = platform::Camera::main();
  // A speed of 0 or less means no limit, and the very first press has no earlier point to travel
  // from.
  if (profile->pointerSpeed <= 0.0f || !hand_ || !cam) return wanted;
  const platform::Vec2 o = cam->worldToScreen({0.0f, 0.0f, 0.0f});
  const platform::Vec2 u = cam->worldToScreen({1.0f, 0.0f, 0.0f});
  const float pixelsPerUnit = std::fabs(u.x - o.x);
  // Speed is in world units per second, so it is turned into pixels here. At 10 units a second, 50
  // pixels a unit and 0.02 seconds the step is 10 pixels; a target 30 and 40 pixels away is 50
  // off, so the hand moves 6 and 8.
  const float step = profile->pointerSpeed * pixelsPerUnit * platform::Time::unscaledDeltaTime();
  const float dx = wanted.x - hand_->x, dy = wanted.y - hand_->y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Also catches a distance of 0, which the division below could not take.
  if (d <= step) return wanted;
  return {hand_->x + dx * step / d, hand_->y + dy * step / d};
}

void Autoplayer::releasePointer() {
  if (!pressed_) return;
  // Lifts where the pointer already is, so the release itself adds no movement.
  scene().input().release(scene().input().pointerPosition());
  pressed_ = false;
}

void Autoplayer::onApplicationFocus(bool hasFocus) {
  // Keeps the summary current if the run ends while the focus is away; after finish the final
  // figures stay as they are.
  if (!hasFocus && !finished_) noteProgress();
}

void Autoplayer::finish() {
  finished_ = true;
  noteProgress();
  scene().requestQuit();
}

// Overwrites its fields instead of adding to them, so it can run many times in a run.
void Autoplayer::noteProgress() {
  summary_.levelReached = Data::gameLevel;
  summary_.gameSeconds = scene().time().time;
  summary_.simulatedSeconds = scene().time().realtime;
  summary_.realSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
}

}  // namespace nimbrel
