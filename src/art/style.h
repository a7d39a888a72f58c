#pragma once

#include "art/canvas.h"

namespace nimbrel::content {

/// The house look for a solid part: graded fill, soft inner shade, bevel and a light outline.
void body(Canvas& c, const Shape& s, const Color& base, float outlineAlpha = 0.85f);
/// A glowing light: a soft halo around a bright core.
void lamp(Canvas& c, Point at, float r, const Color& color, float halo = 2.6f);
/// A glass canopy or lens with a soft highlight.
void glass(Canvas& c, const Shape& s, const Color& tint);
/// A dark rim under a sprite so it reads against any sky.
void underlay(Canvas& c, const Shape& s, float width, float alpha = 0.45f);

}  // namespace nimbrel::content
