#pragma once

#include <string>

#include "platform/base/image.h"
#include "platform/base/math.h"

namespace nimbrel::content {

/// What a panel face of w x h pixels is shown at by default, and named.
constexpr float kPanelPixelsPerUnit = 96.0f;
std::string panelName(int w, int h);

/// A panel or button face of exactly w x h pixels: rounded corners of the given radius, a graded
/// fill and a border borderPx wide along the edge. At the default 96 pixels per unit it shows
/// pixel for pixel in a 540 x 960 window.
platform::SpritePtr roundedPanel(int w, int h, int radius, platform::Color fill,
                                 platform::Color border, int borderPx = 3,
                                 float pixelsPerUnit = kPanelPixelsPerUnit);
/// A white rounded bar with soft shading for progress and hit-point bars (tintable):
/// 256 x 40 pixels at 160 pixels per unit, 1.6 x 0.25 units, the bar itself 252 x 32.
platform::SpritePtr horizontalBar();

}  // namespace nimbrel::content
