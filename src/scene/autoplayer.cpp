/*
 * Plays the game unattended and adds up what happened. Each update() deals with an open overlay
 * first, and only when there is none does it steer in battle or act in the hub. The pointer press
 * begun in battle is remembered between updates and let go before the hub or a battle's end screen
 * is handled. Once enough battles are counted, the hub step fills in the closing figures and asks
 * the scene to quit; start() has to come first, because the real time is measured from it.
 */
#include "scene/autoplayer.h"

#include <cstdio>
#include <limits>
#include <sstream>

#include "combat/enemy.h"
#include "economy/card.h"
#include "economy/data.h"
#include "flow/app.h"
#include "flow/earnings_controller.h"
#include "flow/game_controller.h"
#include "flow/gameover_controller.h"
#include "flow/pause_controller.h"
#include "flow/rate_us_controller.h"
#include "flow/revive_controller.h"
#include "flow/settings_controller.h"
#include "flow/tutorial.h"
#include "hero/progress_bar.h"
#include "hero/vantor.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace nimbrel {

using platform::GameObject;

namespace {
// The player waits this long between actions in the hub, like a person reading the screen.
constexpr float kHubPause = 0.4f;
}  // namespace

std::string AutoplaySummary::text(bool realTime) const {
  std::ostringstream o;
  o << "Autoplay summary\n"
    << "  battles won:      " << battlesWon << "\n"
    << "  battles lost:     " << battlesLost << "\n"
    << "  level reached:    " << levelReached << "\n"
    << "  money earned:     " << moneyEarned << "\n"
    << "  money spent:      " << moneySpent << " (" << upgradesBought << " upgrades)\n"
    << "  revives taken:    " << revivesTaken << "\n";
  // One buffer serves every figure, so each must be streamed before the next is printed into it.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", simulatedSeconds);
  o << "  simulated time:   " << buf << " s";
  std::snprintf(buf, sizeof buf, "%.2f", gameSeconds);
  o << " (game time " << buf << " s)\n";
  if (realTime) {
    std::snprintf(buf, sizeof buf, "%.2f", realSeconds);
    o << "  real time:        " << buf << " s\n";
  }
  return o.str();
}

void Autoplayer::start() { began_ = std::chrono::steady_clock::now(); }

void Autoplayer::update() {
  if (finished_) return;
  if (handleOverlays()) return;
  if (Data::isGame)
    inBattle();
  else
    inHub();
}

// Returns true when an overlay has used up this update. At most one is handled per call, in the
// order tested here.
bool Autoplayer::handleOverlays() {
  platform::Scene& s = scene();
  if (Tutorial::isTutorial) {
    if (auto* t = s.findObjectOfType<Tutorial>(); t && t->action && t->action->activeSelf())
      t->showNextPart();
    // While the tutorial runs it holds back everything below, even when it has nothing to advance
    // yet.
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
    // The outcome and the money are read before onCollect() is called; a missing winObject counts
    // as a loss.
    bool won = g->winObject && g->winObject->activeSelf();
    ++(won ? summary_.battlesWon : summary_.battlesLost);
    summary_.moneyEarned += ProgressBar::levelMoney;
    // Lets the hub start another battle.
    battleOn_ = false;
    g->onCollect();
    return true;
  }
  if (auto* p = s.findObjectOfType<PauseController>()) {
    p->CallResume();
    p->CallDestroy();
    return true;
  }
  // An earnings object that exists but is inactive is passed over, so it does not block the hub.
  if (auto* e = EarningsController::I.get(); e && e->gameObject().activeInHierarchy()) {
    summary_.moneyEarned += e->amount;
    e->onCollect();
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

void Autoplayer::inHub() {
  releasePointer();
  // Wait for the transitions and the input to come up, as a player would.
  GameObject* es = scene().findWithTag("eventSystem");
  auto* dispatcher = es ? es->getComponent<platform::EventSystem>() : nullptr;
  if (!dispatcher || !dispatcher->enabled()) return;
  if (App::I && App::I->blockerCanvas && App::I->blockerCanvas->activeSelf()) return;
  if (GameController::state != GameState::Off) return;
  // Time gathers only while all the checks above pass. Steps of 0.15 s give 0.15, 0.30 and 0.45,
  // so the third one acts; unscaled time keeps this independent of the game's time scale.
  idle_ += platform::Time::unscaledDeltaTime();
  if (idle_ < kHubPause) return;
  idle_ = 0.0f;
  // Tested before buying, so money from the last battle is left unspent.
  if (summary_.battlesWon + summary_.battlesLost >= battles) {
    finish();
    return;
  }
  // Buy the cheapest card it can afford, one per pause.
  Card* best = nullptr;
  for (auto& ref : Card::cards) {
    Card* c = ref.get();
    // Cards at level 1000 or above are left alone. With 100 money and prices 120, 80 and 80, the
    // first card at 80 is chosen, since a tie does not replace it.
    if (!c || c->level >= 1000 || c->price > Data::money) continue;
    if (!best || c->price < best->price) best = c;
  }
  if (best) {
    // The price is noted before onPurchase() runs, so the sum holds what the card cost when it was
    // chosen.
    summary_.moneySpent += best->price;
    ++summary_.upgradesBought;
    best->onPurchase();
    return;
  }
  // battleOn_ stays set from this click until the game-over screen is handled, which prevents a
  // second click while the battle is still starting.
  if (Data::energy >= 2 && App::I && !battleOn_) {
    battleOn_ = true;
    App::I->onPlayClick();
  }
}

void Autoplayer::inBattle() {
  if (GameController::state == GameState::Pause || Vantor::isDestroying) {
    releasePointer();
    return;
  }
  steerOrb();
}

// Presses on the play area and drags toward the nearest enemy; lets go when there is none.
void Autoplayer::steerOrb() {
  platform::Camera* cam = platform::Camera::main();
  GameObject* hero = Vantor::I ? &Vantor::I->gameObject() : nullptr;
  if (!cam || !hero) return;
  const Enemy* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (Enemy* e : scene().findObjectsOfType<Enemy>()) {
    // Nearness is measured from the hero in world space; only the chosen enemy is converted to
    // screen coordinates, which the input takes.
    float d = platform::Vec3::distance2d(e->position(), hero->position());
    if (d < best) {
      best = d;
      nearest = e;
    }
  }
  if (!nearest) {
    releasePointer();
    return;
  }
  platform::Vec2 at = cam->worldToScreen(nearest->position());
  platform::Input& input = scene().input();
  // One press begins the drag and later updates only move it, until releasePointer() clears
  // pressed_.
  if (!pressed_) {
    input.press(at);
    pressed_ = true;
  } else {
    input.move(at);
  }
}

// Does nothing without a press of its own, so callers need not check. The release happens where
// the pointer already is, which adds no last movement to the drag.
void Autoplayer::releasePointer() {
  if (!pressed_) return;
  scene().input().release(scene().input().pointerPosition());
  pressed_ = false;
}

void Autoplayer::finish() {
  finished_ = true;
  summary_.levelReached = Data::gameLevel;
  // The first two durations come from the scene's own clock, the third from the steady clock,
  // which changes to the system time do not affect.
  summary_.gameSeconds = scene().time().time;
  summary_.simulatedSeconds = scene().time().realtime;
  summary_.realSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
  scene().requestQuit();
}

}  // namespace nimbrel
