#pragma once

#include "platform/base/image.h"

namespace nimbrel::content {

/// UI icons: 128 x 128 pixels at 128 pixels per unit. Glyphs are white with a soft shadow so a
/// button can tint them; the energy bolt, coin, star and hand bring their own colours.
inline constexpr int kIconPx = 128;
inline constexpr float kIconPixelsPerUnit = 128.0f;
/// Where the tip of the hand pointer's finger sits, in pixels from the picture's top left.
inline constexpr float kHandTipX = 57.0f;
inline constexpr float kHandTipY = 19.0f;

platform::SpritePtr energyIcon();
platform::SpritePtr coinIcon();
platform::SpritePtr gearIcon();
platform::SpritePtr pauseIcon();
/// A double chevron pointing up.
platform::SpritePtr boostIcon();
platform::SpritePtr playIcon();
/// A green badge with a white arrow pointing up: this can be bought.
platform::SpritePtr upgradeIcon();
platform::SpritePtr closeIcon();
/// The "off" looks carry a red slash.
platform::SpritePtr musicIcon(bool on);
platform::SpritePtr soundIcon(bool on);
platform::SpritePtr vibrationIcon(bool on);
/// A gold star, for rating.
platform::SpritePtr starIcon();
platform::SpritePtr mailIcon();
/// A white glove pointing up, for the tutorial; see kHandTipX and kHandTipY.
platform::SpritePtr handPointer();

}  // namespace nimbrel::content
