/*
 * Switches between the hub and a battle and keeps the absence clock in step with the application's
 * focus. Play and hub presses each start a routine that changes the music, puts up the blocker
 * canvas, plays the fades and moves the ship, then swaps the canvases and enables either
 * MainController or GameController. Enabling GameController starts the battle and disabling it
 * ends the battle, so those calls are placed with care among the canvas changes. Overlays are
 * instantiated on demand, and credited earnings are offered at once only outside a battle.
 */
#include "flow/app.h"

#include "audio/audio_controller.h"
#include "common/resource_paths.h"
#include "economy/absence_credit.h"
#include "economy/data.h"
#include "economy/earnings.h"
#include "economy/energy.h"
#include "economy/save_keys.h"
#include "flow/earnings_controller.h"
#include "flow/game_controller.h"
#include "flow/main_controller.h"
#include "hero/orb.h"
#include "hero/vantor.h"
#include "platform/base/log.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "platform/scene/time.h"
#include "platform/scene/ui.h"
#include "platform/store/file_sync.h"
#include "services/notification_system.h"

namespace nimbrel {

using platform::GameObject;
using platform::Vec3;

namespace {
// A missing canvas or Animator is skipped, so the routines can pass optional canvases unchecked.
void setFade(const platform::Ref<GameObject>& canvas, int value) {
  if (!canvas) return;
  if (auto* a = canvas->getComponent<platform::Animator>()) a->setInteger("Fade", value);
}
}  // namespace

GameObject* App::bgMusic() {
  return bgMusic_.get();
}

// The new object must differ from the held one, because the old one is destroyed before the new
// one is kept.
void App::bgMusic(GameObject* music) {
  if (GameObject* old = bgMusic_.get()) old->destroy();
  bgMusic_ = music;
}

void App::resetStatics() {
  I.reset();
  bgMusic_.reset();
}

void App::awake() {
  // The first instance still alive keeps the role; a later one does not replace it.
  if (!I) I = this;
  // In a battle the offer waits for the return to the hub.
  Earnings::credited = [](int64_t sum) {
    if (GameController::state == GameState::Off && I) I->callEarnings(sum);
  };
  if (auto* h = platform::haptics())
    h->setEnabled(platform::store().getBool(save_keys::VIBRATION_STATE, false));
  if (auto* a = platform::scene().services().gameAnalytics) a->initialize();
}

void App::update() {
  // Only while played: time in the background is time away.
  if (!hasFocus_) return;
  // Unscaled time counts real seconds, whether a battle is paused at scale 0 or boosted to scale
  // 2.
  sinceKeptAlive_ += platform::Time::unscaledDeltaTime();
  if (sinceKeptAlive_ < KEEP_ALIVE_SECONDS) return;
  sinceKeptAlive_ = 0.0f;
  AbsenceCredit::keepAlive();
}

void App::onApplicationFocus(bool hasFocus) {
  hasFocus_ = hasFocus;
  // Both gaining and losing focus restart the count, so the first keep-alive comes a full
  // KEEP_ALIVE_SECONDS after focus returns.
  sinceKeptAlive_ = 0.0f;
  if (hasFocus) {
    if (auto* n = platform::scene().services().notifications) n->cancelAll();
    AbsenceCredit::onFocusGained();
  } else {
    AbsenceCredit::onFocusLost();
    NotificationSystem::send(6, 2);
  }
}

void App::onPlayClick() {
  startRoutine(playClickCo());
}

void App::onSettings() {
  AudioController::play(SoundType::Click);
  callSettings();
}

void App::callSettings() {
  scene().instantiate(resource_paths::SETTINGS);
}

void App::callRateUs() {
  scene().instantiate(resource_paths::RATE_US);
}

void App::callEnergySub() {
  scene().instantiate(resource_paths::ENERGY);
}

void App::callTutorial() {
  // The overlay's canvas draws with the main camera; ours always does.
  scene().instantiate(resource_paths::TUTORIAL);
}

void App::callEarnings(int64_t amount) {
  GameObject* overlay = scene().instantiate(resource_paths::EARNINGS);
  if (auto* e = overlay ? overlay->getComponentInChildren<EarningsController>(true) : nullptr)
    e->setEarnings(amount);
}

void App::onHub() {
  AudioController::play(SoundType::Click);
  startRoutine(hubClickCo());
}

platform::Routine App::playClickCo() {
  // trySubtract() both checks and pays, so the cost is taken before anything on screen changes,
  // and a refusal leaves the hub as it was. A missing Energy counts as a refusal.
  if (!Energy::I || !Energy::I->trySubtract(Energy::BATTLE_COST)) {
    platform::Log::info("Not enough enegry!");
    AudioController::play(SoundType::EnergyLuck);
    if (auto* h = platform::haptics()) h->play(platform::HapticPattern::Failure);
    if (energyRefusal) energyRefusal->setTrigger("Refuse");
    co_return;
  }
  AudioController::play(SoundType::NewGame);
  bgMusic(AudioController::playLoop(MusicType::Game, &gameObject()));
  if (blockerCanvas) blockerCanvas->setActive(true);
  callEnergySub();
  setFade(mainCanvas, 1);
  setFade(mainCardCanvas, 3);
  if (auto* m = getComponent<MainController>()) m->setEnabled(false);
  if (Vantor::I) Vantor::I->prepare();
  if (Orb::I) Orb::I->prepare();
  // The canvases are swapped only after the ship's move has finished, which leaves the fades time
  // to show. Without a ship there is no wait.
  if (Vantor::I) co_await startRoutine(Vantor::I->quickMove(Vec3{0.0f, -2.0f, -0.5f}));

  if (mainCanvas) mainCanvas->setActive(false);
  if (mainCardCanvas) mainCardCanvas->setActive(false);
  if (gameCanvas) gameCanvas->setActive(true);
  // Runs GameController::onEnable(), which sets the state to Running and turns the spawner on, so
  // it waits until the game canvas is active.
  if (auto* g = getComponent<GameController>()) g->setEnabled(true);
  if (Data::gameLevel == 1) callTutorial();
  if (blockerCanvas) blockerCanvas->setActive(false);
  Data::isGame = true;
}

platform::Routine App::hubClickCo() {
  // Back from a battle: progress worth asking the browser to keep.
  platform::askToKeepFiles();
  bgMusic(AudioController::playLoop(MusicType::Hub, &gameObject()));
  Data::isGame = false;
  if (blockerCanvas) blockerCanvas->setActive(true);
  if (Vantor::I) Vantor::I->revive();
  if (Orb::I) Orb::I->backToOrbit(true);
  setFade(gameCanvas, 1);
  // Runs GameController::onDisable(), which turns the spawner off, undoes a boost and sets the
  // state to Off.
  if (auto* g = getComponent<GameController>()) g->setEnabled(false);
  if (Vantor::I) startRoutine(Vantor::I->quickMove(Vec3{0.0f, 0.5f, -0.5f}));
  // Real time, so the return to the hub goes on even at time scale 0.
  co_await platform::WaitRealSeconds{0.25f};

  if (gameCanvas) gameCanvas->setActive(false);
  if (mainCanvas) mainCanvas->setActive(true);
  if (mainCardCanvas) mainCardCanvas->setActive(true);
  if (auto* m = getComponent<MainController>()) m->setEnabled(true);
  setFade(mainCanvas, 2);
  setFade(mainCardCanvas, 4);
  // The handler set in awake() skips the offer during a battle, so a sum still suspended is
  // offered here, once the hub canvases are back.
  if (Earnings::suspended() > 0) callEarnings(Earnings::suspended());
  co_await platform::WaitSeconds{0.25f};

  if (blockerCanvas) blockerCanvas->setActive(false);
}

}  // namespace nimbrel
