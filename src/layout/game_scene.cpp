#include "layout/game_scene.h"

#include "art/art.h"
#include "audio/audio_controller.h"
#include "economy/save_checks.h"
#include "flow/app.h"
#include "flow/game_controller.h"
#include "flow/input_bindings.h"
#include "flow/main_controller.h"
#include "hero/rotator.h"
#include "layout/layout_parts.h"
#include "services/facebook_analytics_manager.h"

namespace nimbrel {

using platform::GameObject;

namespace {

void audio(platform::Scene& scene) {
  GameObject* o = scene.createObject("Audio");
  // Kept inactive while the fields are filled, so that the controller is not switched on without
  // its sounds and music.
  o->setActive(false);
  auto* ac = o->addComponent<AudioController>();
  ac->sounds = layout::art().sounds;
  ac->music = layout::art().music;
  o->setActive(true);
}

// The controllers come last so that every component they reach at start-up exists already.
GameObject* root(platform::Scene& scene, SceneRoots& roots) {
  GameObject* r = scene.createObject("Game");
  r->setActive(false);
  r->addComponent<MainController>();
  auto* app = r->addComponent<App>();
  app->blockerCanvas = roots.blockerCanvas;
  app->mainCanvas = roots.mainCanvas;
  app->mainCardCanvas = roots.cardCanvas;
  app->gameCanvas = roots.gameCanvas;
  app->energyRefusal = roots.energyRefusal;
  auto* gc = r->addComponent<GameController>();
  for (GameObject* f : roots.footer) gc->footerButtons.push_back(f);
  gc->boostIcon = roots.boostIcon;
  gc->orbRotator = roots.orbRotator;
  gc->coinIcon = roots.coinIcon;
  // Disabled before the root is activated, so that switching the object on does not start the
  // battle controller too.
  gc->setEnabled(false);
  r->addComponent<InputBindings>()->play = roots.play;
  r->setActive(true);
  return r;
}

}  // namespace

SceneRoots buildGameScene(platform::Scene& scene) {
  scene.makeCurrent();
  // Objects read kept values as they are created; those values must be sound by then.
  const platform::Services& services = scene.services();
  if (services.store && services.clock) checkSavedValues(*services.store, *services.clock);
  layout::registerSprites(scene);
  layout::registerWorldTemplates(scene);
  layout::registerOverlayTemplates(scene);
  SceneRoots roots;
  layout::buildWorld(scene, roots);
  audio(scene);
  scene.createObject("Analytics")->addComponent<FacebookAnalyticsManager>();
  layout::buildHub(scene, roots);
  layout::buildBattle(scene, roots);
  roots.root = root(scene, roots);
  return roots;
}

}  // namespace nimbrel
