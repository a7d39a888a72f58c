/*
 * Makes the game's pictures and sounds in code and hands them out from two places that share no
 * state. The fixed set is built whole on the first call of art() and then only read. Panels depend
 * on kind and size, so panelSprite() draws each one when it is first asked for and keeps it in a
 * map behind a mutex.
 */
#include "scene/art.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/tasks.h"
#include "scene/content/effects.h"
#include "scene/content/enemy_sheets.h"
#include "scene/content/hero_skins.h"
#include "scene/content/icons.h"
#include "scene/content/panels.h"
#include "scene/content/bullets.h"
#include "scene/content/music.h"
#include "scene/content/sound_effects.h"

namespace nimbrel::layout {

using platform::Color;

namespace {

// The pictures and sounds are independent of each other: they are made side by side, so that
// the first frame does not wait for each in turn.
Art makeArt() {
  namespace c = content;
  // These tasks are started before the small sprites below are drawn on the calling thread; their
  // results are collected at the end.
  auto skins = platform::startTask(c::heroSkins);
  auto sounds = platform::startTask(c::soundEffects);
  auto music = platform::startTask(c::musicTracks);
  std::array<std::future<std::vector<platform::SpritePtr>>, 7> sheets;
  for (int k = 0; k < 7; ++k) sheets[size_t(k)] = platform::startTask(c::enemySheet, k);
  Art a;
  a.heroBullets = c::bulletSprites();
  // Enemy bullets are numbered from 1, so slot 0 is not filled here.
  for (int t = 1; t <= 3; ++t) a.enemyBullets[size_t(t)] = c::enemyBulletSprite(t);
  a.white = c::whiteSquare();
  a.dot = c::particleDot();
  a.spark = c::sparkSprite();
  a.smoke = c::smokePuff();
  a.coin = c::coinSprite();
  a.explosion = c::fireballSprite();
  a.spawnMarker = c::spawnMarker();
  a.bonusMarker = c::bonusMarker();
  a.laserImpact = c::laserImpact();
  a.upgradeRing = c::upgradeFlashRing();
  a.colorBurst = c::colourUpgradeBurst();
  a.formBurst = c::formUpgradeBurst();
  a.cardSparkle = c::cardSparkle();
  a.orb = c::orbSprite();
  a.coinIcon = c::coinIcon();
  a.energyIcon = c::energyIcon();
  a.gear = c::gearIcon();
  a.pause = c::pauseIcon();
  a.boost = c::boostIcon();
  a.play = c::playIcon();
  a.close = c::closeIcon();
  a.star = c::starIcon();
  a.mail = c::mailIcon();
  a.hand = c::handPointer();
  // In each pair the false picture comes first, so a bool used as an index picks the right one.
  a.musicIcons = {c::musicIcon(false), c::musicIcon(true)};
  a.soundIcons = {c::soundIcon(false), c::soundIcon(true)};
  a.vibrateIcons = {c::vibrationIcon(false), c::vibrationIcon(true)};
  a.barBack = c::horizontalBar();
  a.barFill = a.barBack;
  a.hpFill = a.barBack;
  // get() waits for its task and rethrows what the task threw. In that case the static in art()
  // stays unmade, and the next call builds everything again.
  for (int k = 0; k < 7; ++k) a.enemySheets[size_t(k)] = sheets[size_t(k)].get();
  a.heroSkins = skins.get();
  a.sounds = sounds.get();
  a.music = music.get();
  return a;
}

// The radius is in canvas units; panelSprite() halves it to pixels.
struct Face {
  Color fill;
  Color border;
  int radius;
};

Face faceOf(PanelKind kind) {
  switch (kind) {
    case PanelKind::Panel: return {Color::rgba8(34, 38, 92, 245), Color::rgba8(120, 140, 255), 36};
    case PanelKind::Dark: return {Color::rgba8(12, 14, 40, 220), Color::rgba8(70, 80, 160), 28};
    case PanelKind::Green: return {Color::rgba8(46, 170, 96), Color::rgba8(170, 255, 190), 30};
    case PanelKind::Blue: return {Color::rgba8(52, 96, 210), Color::rgba8(160, 196, 255), 30};
    case PanelKind::Gold: return {Color::rgba8(255, 190, 60), Color::rgba8(255, 240, 170), 34};
    case PanelKind::Card: return {Color::rgba8(40, 44, 110, 240), Color::rgba8(140, 160, 255), 30};
    case PanelKind::Slot: return {Color::rgba8(40, 46, 120, 230), Color::rgba8(110, 130, 230), 55};
    case PanelKind::SlotCurrent:
      return {Color::rgba8(255, 170, 50), Color::rgba8(255, 236, 160), 75};
    case PanelKind::Badge: return {Color::rgba8(90, 70, 220), Color::rgba8(200, 190, 255), 40};
  }
  // Reached only by a value outside the enum.
  return {};
}

}  // namespace

const Art& art() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait for it.
  static const Art shared = makeArt();
  return shared;
}

// Canvas units are 1080 across; the default window is 540 pixels across, so half a unit a pixel.
platform::SpritePtr panelSprite(PanelKind kind, float w, float h) {
  static std::mutex lock;
  static std::map<std::tuple<int, int, int>, platform::SpritePtr> cache;
  int pw = std::max(8, int(std::lround(w * 0.5f)));
  int ph = std::max(8, int(std::lround(h * 0.5f)));
  // Held while drawing too, so two threads asking for the same panel cannot both make it.
  std::lock_guard<std::mutex> guard(lock);
  // The key holds rounded pixels, so widths of 100 and 100.4 units both give 50 and share one
  // sprite.
  auto key = std::make_tuple(int(kind), pw, ph);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Face f = faceOf(kind);
  // Corners may not exceed half of either side: a Slot has 55 / 2 = 27 pixels, but at 40 units
  // high it is 20 pixels tall and gets 10.
  int radius = std::min({f.radius / 2, pw / 2, ph / 2});
  auto sprite = content::roundedPanel(pw, ph, radius, f.fill, f.border, 2);
  cache[key] = sprite;
  return sprite;
}

}  // namespace nimbrel::layout
