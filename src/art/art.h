#pragma once

#include <array>
#include <vector>

#include "platform/base/audio_clip.h"
#include "platform/base/image.h"
#include "platform/base/math.h"

namespace nimbrel::platform {
class ContentCache;
}

namespace nimbrel::layout {

/// Every picture and sound the layout uses, generated once per process and shared.
struct Art {
  std::vector<platform::SpritePtr> heroSkins;         // 40
  std::vector<platform::SpritePtr> heroBullets;       // 5
  std::array<platform::SpritePtr, 4> enemyBullets{};  // by bullet type; [0] unused
  std::array<std::vector<platform::SpritePtr>, 7> enemySheets;
  platform::SpritePtr white, dot, spark, smoke, coin, explosion, spawnMarker, bonusMarker,
      laserImpact, upgradeRing, colorBurst, formBurst, cardSparkle, orb;
  platform::SpritePtr coinIcon, energyIcon, gear, pause, boost, play, upgrade, close, star, mail,
      hand;
  std::array<platform::SpritePtr, 2> musicIcons, soundIcons, vibrateIcons;  // off, on
  platform::SpritePtr barBack, barFill, hpFill;
  std::vector<platform::AudioClipPtr> sounds;  // 19, by sound type
  std::vector<platform::AudioClipPtr> music;   // 2, by music type
};

/// The shared art, made on first use from the user's cache.
const Art& art();
/// Art of its own, each entry of cache read and checked: an entry that is missing, damaged,
/// swapped or out of range is made and kept again.
Art makeArt(const platform::ContentCache& cache);

/// The faces of panels and buttons, drawn at the size they are shown (corners stay round).
enum class PanelKind { Panel, Dark, Green, Blue, Gold, Card, Slot, SlotCurrent, Badge };
/// A face of that kind for a UI element of w x h canvas units, made once per size.
platform::SpritePtr panelSprite(PanelKind kind, float w, float h);

}  // namespace nimbrel::layout
