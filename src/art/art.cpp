#include "art/art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "art/art_version.h"
#include "art/bullets.h"
#include "art/effects.h"
#include "art/enemy_sheets.h"
#include "art/hero_skins.h"
#include "art/icons.h"
#include "art/music.h"
#include "art/panels.h"
#include "art/sound_effects.h"
#include "platform/base/made_once.h"
#include "platform/base/memory_use.h"
#include "platform/base/tasks.h"
#include "platform/store/content_cache.h"
#include "platform/store/content_pack.h"

namespace nimbrel::layout {

using platform::Color;

namespace {

// Every single picture of the art, in the order the cache keeps them, with the name its
// generator gives it.
struct Single {
  platform::SpritePtr* slot;
  const char* name;
};

std::vector<Single> singles(Art& a) {
  return {{&a.white, "white_square"},
          {&a.dot, "particle_dot"},
          {&a.spark, "spark"},
          {&a.smoke, "smoke_puff"},
          {&a.coin, "coin"},
          {&a.explosion, "fireball"},
          {&a.spawnMarker, "spawn_marker"},
          {&a.bonusMarker, "bonus_marker"},
          {&a.laserImpact, "laser_impact"},
          {&a.upgradeRing, "upgrade_flash_ring"},
          {&a.colorBurst, "colour_upgrade_burst"},
          {&a.formBurst, "form_upgrade_burst"},
          {&a.cardSparkle, "card_sparkle"},
          {&a.orb, "orb"},
          {&a.coinIcon, "icon_coin"},
          {&a.energyIcon, "icon_energy"},
          {&a.gear, "icon_gear"},
          {&a.pause, "icon_pause"},
          {&a.boost, "icon_boost"},
          {&a.play, "icon_play"},
          {&a.upgrade, "icon_upgrade"},
          {&a.close, "icon_close"},
          {&a.star, "icon_star"},
          {&a.mail, "icon_mail"},
          {&a.hand, "icon_hand"},
          {&a.barBack, "bar"},
          {&a.musicIcons[0], "icon_music_off"},
          {&a.musicIcons[1], "icon_music_on"},
          {&a.soundIcons[0], "icon_sound_off"},
          {&a.soundIcons[1], "icon_sound_on"},
          {&a.vibrateIcons[0], "icon_vibration_off"},
          {&a.vibrateIcons[1], "icon_vibration_on"},
          {&a.enemyBullets[1], "enemy_bullet_1"},
          {&a.enemyBullets[2], "enemy_bullet_2"},
          {&a.enemyBullets[3], "enemy_bullet_3"}};
}

std::vector<std::string> singleNames() {
  Art a;
  std::vector<std::string> out;
  for (const Single& s : singles(a)) out.push_back(s.name);
  return out;
}

std::vector<std::string> heroBulletNames() {
  std::vector<std::string> out;
  for (int i = 0; i < content::kHeroBulletColours; ++i)
    out.push_back("hero_bullet_" + std::to_string(i));
  return out;
}

std::vector<platform::SpritePtr> makeSingles() {
  namespace c = content;
  Art a;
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
  a.upgrade = c::upgradeIcon();
  a.close = c::closeIcon();
  a.star = c::starIcon();
  a.mail = c::mailIcon();
  a.hand = c::handPointer();
  a.musicIcons = {c::musicIcon(false), c::musicIcon(true)};
  a.soundIcons = {c::soundIcon(false), c::soundIcon(true)};
  a.vibrateIcons = {c::vibrationIcon(false), c::vibrationIcon(true)};
  a.barBack = c::horizontalBar();
  std::vector<platform::SpritePtr> out;
  for (const Single& s : singles(a)) out.push_back(*s.slot);
  return out;
}

// How the cache keeps each kind of art.
template <typename T>
struct Kept;
template <>
struct Kept<platform::SpritePtr> {
  using Item = platform::Sprite::Picture;
  static Item item(const platform::SpritePtr& s) { return s->image(); }
  // Shown at the scale of the generator's own sprite, so a kept one must have that scale.
  static bool alike(const platform::SpritePtr& kept, const platform::SpritePtr& fresh) {
    return kept->name == fresh->name && kept->pixelsPerUnit == fresh->pixelsPerUnit;
  }
  static platform::SpritePtr later(const platform::SpritePtr& like, std::function<Item()> get) {
    return platform::Sprite::later(like->name, like->pixelsPerUnit, std::move(get));
  }
  static auto unpack(const std::vector<uint8_t>& b) { return platform::unpackSprites(b); }
  static void pack(const std::vector<platform::SpritePtr>& v, platform::ByteSink& sink) {
    platform::packSprites(v, sink);
  }
};
template <>
struct Kept<platform::AudioClipPtr> {
  using Item = std::shared_ptr<const platform::AudioClip::Samples>;
  static Item item(const platform::AudioClipPtr& c) {
    // The clip stays alive as long as its samples do.
    return {c, &c->samples()};
  }
  static bool alike(const platform::AudioClipPtr& kept, const platform::AudioClipPtr& fresh) {
    return kept->name == fresh->name;
  }
  static platform::AudioClipPtr later(const platform::AudioClipPtr& like,
                                      std::function<Item()> get) {
    return platform::AudioClip::later(like->name, std::move(get));
  }
  static auto unpack(const std::vector<uint8_t>& b) { return platform::unpackClips(b); }
  static void pack(const std::vector<platform::AudioClipPtr>& v, platform::ByteSink& sink) {
    platform::packClips(v, sink);
  }
};

// Whether the items of an entry are the ones it is kept for, by name and in order: an entry
// swapped with another, or renamed, is made again.
template <typename T>
bool namedAs(const std::vector<T>& kept, const std::vector<std::string>& names) {
  if (kept.size() != names.size()) return false;
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i]->name != names[i]) return false;
  return true;
}

// One group of the art, read from the cache when it is there, whole and holding the items of
// these names, else made; either on a thread of its own, beside the other groups. What was made
// is kept for the next start.
template <typename T>
class Group {
 public:
  using Make = std::vector<T> (*)();
  Group(const platform::ContentCache& cache, std::string name, Make make,
        std::vector<std::string> names)
      : cache_(cache),
        name_(std::move(name)),
        task_(platform::startTask([this, make, names = std::move(names)] {
          Result r;
          if (auto bytes = cache_.read(name_)) {
            if (auto kept = Kept<T>::unpack(*bytes); kept && namedAs(*kept, names)) {
              r.items = std::move(*kept);
              return r;
            }
          }
          r.items = make();
          r.made = true;
          return r;
        })) {}
  std::vector<T> get() {
    Result r = task_.get();
    // Written from the pictures and sounds themselves: no packed copy of them is ever whole.
    if (r.made)
      cache_.write(name_, [&](platform::ByteSink& sink) { Kept<T>::pack(r.items, sink); });
    return std::move(r.items);
  }

 private:
  struct Result {
    std::vector<T> items;
    bool made = false;
  };

  const platform::ContentCache& cache_;
  std::string name_;
  std::future<Result> task_;
};

using Pictures = Group<platform::SpritePtr>;

// Whether a kept entry holds the generators' own items, in their order.
template <typename T>
bool alike(const std::vector<T>& kept, const std::vector<T>& fresh) {
  if (kept.size() != fresh.size()) return false;
  for (size_t i = 0; i < kept.size(); ++i)
    if (!Kept<T>::alike(kept[i], fresh[i])) return false;
  return true;
}

// Art that waits for its first use: fresh (the generators' own, not yet made) stands behind
// what is returned, which reads the cache entry when first used, or else makes fresh and keeps
// it there. What nobody shows or plays is never made, read or held.
template <typename T>
std::vector<T> keptLater(const platform::ContentCache& cache, std::string entry,
                         std::vector<T> fresh) {
  using Items = std::vector<typename Kept<T>::Item>;
  const size_t count = fresh.size();
  auto group =
      std::make_shared<const platform::MadeOnce<Items>>([cache, entry = std::move(entry), fresh]() {
        Items out;
        if (auto bytes = cache.read(entry)) {
          if (auto kept = Kept<T>::unpack(*bytes); kept && alike(*kept, fresh))
            for (const T& k : *kept) out.push_back(Kept<T>::item(k));
        }
        if (out.empty()) {
          cache.write(entry, [&](platform::ByteSink& sink) { Kept<T>::pack(fresh, sink); });
          for (const T& f : fresh) out.push_back(Kept<T>::item(f));
        }
        // Made during play: what reading or making it took is given back, not left as holes.
        platform::releaseFreedMemory();
        return out;
      });
  std::vector<T> shown;
  for (size_t i = 0; i < count; ++i)
    shown.push_back(Kept<T>::later(fresh[i], [group, i] { return group->get()[i]; }));
  return shown;
}

// Each of the items in an entry of its own, named after the item.
template <typename T>
std::vector<T> eachKeptLater(const platform::ContentCache& cache, const std::string& prefix,
                             const std::vector<T>& fresh) {
  std::vector<T> out;
  for (const T& f : fresh) out.push_back(keptLater(cache, prefix + f->name, std::vector<T>{f})[0]);
  return out;
}

}  // namespace

Art makeArt(const platform::ContentCache& cache) {
  namespace c = content;
  // Art made on many threads at once would otherwise leave each thread's freed memory held.
  platform::useOneAllocatorPool();
  Art a;
  // What every screen shows is there before the first frame; the rest waits for its first use.
  Pictures bullets(cache, "hero_bullets", c::bulletSprites, heroBulletNames());
  Pictures small(cache, "small_art", makeSingles, singleNames());
  cache.removeLeftovers();
  a.heroSkins = eachKeptLater(cache, "", c::heroSkins());
  for (int k = 0; k < c::kEnemyKinds; ++k)
    a.enemySheets[size_t(k)] =
        keptLater(cache, "enemy_sheet_" + std::to_string(k), c::enemySheet(k));
  a.sounds = eachKeptLater(cache, "sound_", c::soundEffects());
  a.music = eachKeptLater(cache, "music_", c::musicTracks());
  a.heroBullets = bullets.get();
  std::vector<platform::SpritePtr> each = small.get();
  std::vector<Single> slots = singles(a);
  for (size_t i = 0; i < slots.size(); ++i) *slots[i].slot = each[i];
  a.barFill = a.barBack;
  a.hpFill = a.barBack;
  platform::releaseFreedMemory();
  return a;
}

namespace {

struct Face {
  Color fill;
  Color border;
  int radius;
};

Face faceOf(PanelKind kind) {
  switch (kind) {
    case PanelKind::Panel:
      return {Color::rgba8(34, 38, 92, 245), Color::rgba8(120, 140, 255), 36};
    case PanelKind::Dark:
      return {Color::rgba8(12, 14, 40, 220), Color::rgba8(70, 80, 160), 28};
    case PanelKind::Green:
      return {Color::rgba8(46, 170, 96), Color::rgba8(170, 255, 190), 30};
    case PanelKind::Blue:
      return {Color::rgba8(52, 96, 210), Color::rgba8(160, 196, 255), 30};
    case PanelKind::Gold:
      return {Color::rgba8(255, 190, 60), Color::rgba8(255, 240, 170), 34};
    case PanelKind::Card:
      return {Color::rgba8(40, 44, 110, 240), Color::rgba8(140, 160, 255), 30};
    case PanelKind::Slot:
      return {Color::rgba8(40, 46, 120, 230), Color::rgba8(110, 130, 230), 55};
    case PanelKind::SlotCurrent:
      return {Color::rgba8(255, 170, 50), Color::rgba8(255, 236, 160), 75};
    case PanelKind::Badge:
      return {Color::rgba8(90, 70, 220), Color::rgba8(200, 190, 255), 40};
  }
  return {};
}

}  // namespace

const Art& art() {
  static const Art shared =
      makeArt(platform::ContentCache(platform::ContentCache::userFolder(), NIMBREL_ART_VERSION));
  return shared;
}

// Canvas units are 1080 across; the default window is 540 pixels across, so half a unit a pixel.
platform::SpritePtr panelSprite(PanelKind kind, float w, float h) {
  static std::mutex lock;
  static std::map<std::tuple<int, int, int>, platform::SpritePtr> cache;
  int pw = std::max(8, int(std::lround(w * 0.5f)));
  int ph = std::max(8, int(std::lround(h * 0.5f)));
  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_tuple(int(kind), pw, ph);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Painted on its first draw: a screen that is never drawn (a headless run) paints no panel.
  auto sprite = platform::Sprite::later(
      content::panelName(pw, ph), content::kPanelPixelsPerUnit, [kind, pw, ph] {
        Face f = faceOf(kind);
        int radius = std::min({f.radius / 2, pw / 2, ph / 2});
        platform::Sprite::Picture picture =
            content::roundedPanel(pw, ph, radius, f.fill, f.border, 2)->image();
        platform::releaseFreedMemory();  // a large panel's canvas is many times the panel
        return picture;
      });
  cache[key] = sprite;
  return sprite;
}

}  // namespace nimbrel::layout
