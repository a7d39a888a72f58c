/*
 * Paints the hero ship sprites, one for each skin index, entirely from shapes. The index splits
 * into a form, which picks the function that lays out the ship, and a detail from 0 to 4, which
 * enriches it. paintSkin bakes the layout's shapes and then paints from back to front: halo,
 * underlay, flames, parts, canopy and lamps. Colours come from a Scheme and stay out of the
 * layouts, so a form can change colour without a change to its geometry. The tables are indexed
 * without a range check, so they must agree with the skin counts.
 */
#include "scene/content/hero_skins.h"

#include <algorithm>
#include <array>
#include <string>

#include "scene/content/canvas.h"
#include "scene/content/style.h"

namespace nimbrel::content {

namespace {

constexpr float kPi = 3.14159265f;

struct Scheme {
  Color hull, trim, canopy, engine;
};

// Steel, ember, jade, violet, solar, ocean, rose, onyx, ivory, royal.
const std::array<Scheme, 10> kSchemes{{
    {rgb(0x9fb4cf), rgb(0x2fd4ff), rgb(0x1a8cff), rgb(0x45e0ff)},
    {rgb(0xe0463c), rgb(0xffc23a), rgb(0xff8a1a), rgb(0xffa040)},
    {rgb(0x2fbf71), rgb(0xd8ff5a), rgb(0x16c8b0), rgb(0x7dffb0)},
    {rgb(0x8a55e6), rgb(0xff66d8), rgb(0xd040ff), rgb(0xff7af0)},
    {rgb(0xffb42a), rgb(0xff4a3a), rgb(0xff3a2a), rgb(0xffe060)},
    {rgb(0x3a6cf0), rgb(0xff9a2e), rgb(0x40e8ff), rgb(0x60c8ff)},
    {rgb(0xff6fa5), rgb(0xffffff), rgb(0x9a3aff), rgb(0xff9ad0)},
    {rgb(0x4c5366), rgb(0xa8ff3a), rgb(0x5affc8), rgb(0xb0ff60)},
    {rgb(0xe8ecf4), rgb(0x3a8dff), rgb(0x2a70ff), rgb(0x7ab8ff)},
    {rgb(0xf0c040), rgb(0xffffff), rgb(0x8a3aff), rgb(0xffe9a0)},
}};

// Which scheme each form wears at each of its five looks.
constexpr int kSchemeOf[8][5] = {{0, 1, 2, 3, 4}, {8, 5, 7, 6, 1}, {0, 2, 4, 3, 9},
                                 {5, 1, 7, 8, 6}, {3, 0, 4, 2, 9}, {7, 5, 1, 8, 6},
                                 {2, 3, 0, 6, 4}, {8, 1, 5, 3, 9}};

// Decides both the colour of a part and how paintPart treats it. No layout gives a part the role
// Dark; it colours the block at each engine.
enum class Role { Wing, Hull, Trim, Dark, Stripe };

struct Part {
  Shape shape;
  Role role;
};

// A ship in canvas units, before any colour. Parts are painted in list order, so a later part
// covers an earlier one and a Stripe must come after the part it marks.
struct Layout {
  std::vector<Part> parts;
  Shape canopy;
  std::vector<Point> engines;
  float engineWidth = 0.12f;
  std::vector<Point> lights;  // lit in this order as the look gets richer
};

void add(Layout& l, Shape s, Role r) {
  l.parts.push_back({std::move(s), r});
}

// The form functions share one pattern: their tests are d >= n, so a richer look keeps what the
// plainer ones had. At d = 3 this ship has the wing stripe, the tail trim and the nose stripe, but
// not yet the front fins of d = 4.
Layout dart(int d) {
  Layout l;
  // Added before the wing, which then covers the front of this trim and leaves its rear showing.
  if (d >= 2)
    add(l, mirrorX(polygon({{0.13f, -0.28f}, {0.4f, -0.62f}, {0.34f, -0.74f}, {0.12f, -0.6f}})),
        Role::Trim);
  add(l,
      mirroredPolygon({{0, 0.32f},
                       {0.22f, 0.18f},
                       {0.8f, -0.3f},
                       {0.84f, -0.5f},
                       {0.62f, -0.52f},
                       {0.2f, -0.42f},
                       {0, -0.45f}}),
      Role::Wing);
  if (d >= 1) add(l, mirrorX(segment({0.32f, -0.16f}, {0.7f, -0.4f}, 0.07f)), Role::Stripe);
  if (d >= 4)
    add(l, mirrorX(polygon({{0.12f, 0.52f}, {0.34f, 0.3f}, {0.31f, 0.22f}, {0.13f, 0.3f}})),
        Role::Trim);
  add(l,
      mirroredPolygon(
          {{0, 0.92f}, {0.1f, 0.64f}, {0.17f, 0.2f}, {0.2f, -0.36f}, {0.15f, -0.6f}, {0, -0.56f}}),
      Role::Hull);
  // Must follow the hull, which would otherwise be painted over it.
  if (d >= 3) add(l, segment({0, 0.76f}, {0, 0.58f}, 0.05f), Role::Stripe);
  l.canopy = ellipse({0, 0.3f}, 0.085f, 0.2f);
  l.engines = {{0, -0.6f}};
  l.engineWidth = 0.15f;
  // Lights come in left and right pairs and sit on parts that exist by the time they are lit. Here
  // the second pair lies on the tail trim of d = 2 and is lit from d = 3; the third lies on the
  // fins of d = 4 and is lit with them.
  l.lights = {{0.8f, -0.44f},   {-0.8f, -0.44f}, {0.36f, -0.66f},
              {-0.36f, -0.66f}, {0.3f, 0.27f},   {-0.3f, 0.27f}};
  return l;
}

Layout delta(int d) {
  Layout l;
  add(l,
      mirroredPolygon({{0, 0.86f}, {0.88f, -0.52f}, {0.82f, -0.62f}, {0.34f, -0.52f}, {0, -0.44f}}),
      Role::Wing);
  if (d >= 1) add(l, mirrorX(segment({0.2f, 0.42f}, {0.76f, -0.45f}, 0.06f)), Role::Stripe);
  // Added after the wing, unlike the tail trim of dart, so this piece lies on top of it.
  if (d >= 2)
    add(l, mirrorX(polygon({{0.5f, -0.16f}, {0.58f, -0.18f}, {0.66f, -0.62f}, {0.52f, -0.62f}})),
        Role::Trim);
  if (d >= 4) add(l, mirrorX(polygon({{0.16f, 0.6f}, {0.36f, 0.12f}, {0.2f, 0.1f}})), Role::Trim);
  add(l, mirroredPolygon({{0, 0.9f}, {0.13f, 0.45f}, {0.2f, -0.2f}, {0.2f, -0.62f}, {0, -0.64f}}),
      Role::Hull);
  l.canopy = ellipse({0, 0.22f}, 0.09f, 0.2f);
  l.engines = {{0.1f, -0.64f}, {-0.1f, -0.64f}};
  l.engineWidth = 0.1f;
  l.lights = {{0.8f, -0.54f}, {-0.8f, -0.54f}, {0.3f, 0.0f},
              {-0.3f, 0.0f},  {0.59f, -0.6f},  {-0.59f, -0.6f}};
  return l;
}

Layout twinBoom(int d) {
  Layout l;
  add(l, mirroredPolygon({{0, 0.14f}, {0.86f, 0.0f}, {0.9f, -0.22f}, {0, -0.26f}}), Role::Wing);
  if (d >= 2)
    add(l, mirroredPolygon({{0, -0.5f}, {0.6f, -0.5f}, {0.62f, -0.64f}, {0, -0.64f}}), Role::Trim);
  // Only the right boom is described and mirrorX adds the left one. It runs from x = 0.43 to 0.67,
  // so its stripes, engine and light share the centre line x = 0.55.
  Shape boom =
      polygon({{0.55f, 0.82f}, {0.67f, 0.45f}, {0.67f, -0.62f}, {0.43f, -0.62f}, {0.43f, 0.45f}});
  add(l, mirrorX(boom), Role::Hull);
  if (d >= 1) add(l, mirrorX(roundedRect({0.55f, 0.42f}, {0.13f, 0.035f}, 0.01f)), Role::Stripe);
  if (d >= 3) add(l, mirrorX(roundedRect({0.55f, -0.3f}, {0.13f, 0.035f}, 0.01f)), Role::Stripe);
  add(l,
      mirroredPolygon({{0, 0.76f}, {0.13f, 0.55f}, {0.19f, 0.05f}, {0.14f, -0.42f}, {0, -0.48f}}),
      Role::Hull);
  if (d >= 4) add(l, mirrorX(segment({0.2f, -0.08f}, {0.42f, -0.08f}, 0.05f)), Role::Stripe);
  l.canopy = ellipse({0, 0.36f}, 0.085f, 0.17f);
  l.engines = {{0.55f, -0.64f}, {-0.55f, -0.64f}};
  // This engine sits just below the end of the middle hull at -0.48. Flames are painted before the
  // parts, so the tail piece lies over the start of this one.
  if (d >= 3) l.engines.push_back({0, -0.5f});
  l.engineWidth = 0.13f;
  l.lights = {{0.86f, -0.12f}, {-0.86f, -0.12f}, {0.55f, 0.68f},
              {-0.55f, 0.68f}, {0.3f, -0.57f},   {-0.3f, -0.57f}};
  return l;
}

Layout arrow(int d) {
  Layout l;
  add(l,
      mirroredPolygon({{0, -0.1f},
                       {0.16f, -0.2f},
                       {0.66f, -0.58f},
                       {0.64f, -0.8f},
                       {0.32f, -0.66f},
                       {0.14f, -0.6f},
                       {0, -0.64f}}),
      Role::Wing);
  if (d >= 2) {
    add(l, mirrorX(polygon({{0.13f, 0.02f}, {0.38f, -0.22f}, {0.13f, -0.16f}})), Role::Trim);
  }
  add(l, roundedRect({0, -0.14f}, {0.14f, 0.52f}, 0.06f), Role::Hull);
  // Follows the narrow body, so the arrowhead lies over the body's front.
  add(l, mirroredPolygon({{0, 0.92f}, {0.86f, 0.0f}, {0.7f, -0.1f}, {0.3f, 0.12f}, {0, 0.2f}}),
      Role::Hull);
  if (d >= 1) add(l, mirrorX(segment({0.14f, 0.64f}, {0.62f, 0.1f}, 0.055f)), Role::Stripe);
  if (d >= 4) add(l, mirrorX(segment({0.24f, -0.34f}, {0.56f, -0.6f}, 0.05f)), Role::Stripe);
  l.canopy = ellipse({0, 0.42f}, 0.08f, 0.16f);
  l.engines = {{0, -0.66f}};
  l.engineWidth = 0.16f;
  l.lights = {{0.78f, -0.02f},  {-0.78f, -0.02f}, {0.62f, -0.72f},
              {-0.62f, -0.72f}, {0.3f, 0.3f},     {-0.3f, 0.3f}};
  return l;
}

Layout crescent(int d) {
  Layout l;
  // The cut-out circle reaches up to -0.38 + 0.78 = 0.4 and down to -1.16, past the outer circle's
  // -0.88. That leaves a band 0.48 thick at the top and an open bottom, with the horns pointing
  // down.
  add(l, subtract(circle({0, 0}, 0.88f), circle({0, -0.38f}, 0.78f)), Role::Wing);
  // The span from 0.4 to kPi - 0.4 is its own mirror image, so this arc needs no mirrorX. The one
  // at d = 4 covers one side only and does.
  if (d >= 1) add(l, arc({0, 0}, 0.76f, 0.05f, 0.4f, kPi - 0.4f), Role::Stripe);
  if (d >= 2)
    add(l, mirrorX(polygon({{0.7f, -0.28f}, {0.88f, -0.6f}, {0.66f, -0.48f}})), Role::Trim);
  add(l, mirroredPolygon({{0, 0.92f}, {0.13f, 0.62f}, {0.18f, 0.05f}, {0.15f, -0.6f}, {0, -0.66f}}),
      Role::Hull);
  if (d >= 4) add(l, mirrorX(arc({0, 0}, 0.62f, 0.04f, 0.75f, 1.3f)), Role::Stripe);
  l.canopy = ellipse({0, 0.5f}, 0.08f, 0.17f);
  // The side engines sit on the inner edge of the crescent: at x = 0.45 the cut-out's top is at
  // about 0.26, so their flames burn in the open space below.
  l.engines = {{0, -0.66f}, {0.45f, 0.24f}, {-0.45f, 0.24f}};
  l.engineWidth = 0.11f;
  l.lights = {{0.76f, -0.38f}, {-0.76f, -0.38f}, {0.52f, 0.6f},
              {-0.52f, 0.6f},  {0.2f, 0.78f},    {-0.2f, 0.78f}};
  return l;
}

Layout heavy(int d) {
  Layout l;
  add(l,
      mirroredPolygon(
          {{0, 0.3f}, {0.62f, 0.2f}, {0.9f, -0.05f}, {0.9f, -0.45f}, {0.72f, -0.62f}, {0, -0.6f}}),
      Role::Wing);
  // This form wears a stripe even in its plainest look; the others get their first at d = 1.
  add(l, mirrorX(roundedRect({0.68f, -0.2f}, {0.14f, 0.05f}, 0.02f)), Role::Stripe);
  if (d >= 3) add(l, mirrorX(roundedRect({0.68f, -0.38f}, {0.14f, 0.04f}, 0.02f)), Role::Stripe);
  if (d >= 2) add(l, mirrorX(roundedRect({0.7f, 0.24f}, {0.055f, 0.24f}, 0.03f)), Role::Trim);
  add(l,
      mirroredPolygon(
          {{0, 0.8f}, {0.26f, 0.74f}, {0.42f, 0.45f}, {0.46f, -0.5f}, {0.3f, -0.66f}, {0, -0.62f}}),
      Role::Hull);
  if (d >= 1) add(l, roundedRect({0, 0.05f}, {0.06f, 0.3f}, 0.03f), Role::Stripe);
  if (d >= 4) add(l, mirrorX(segment({0.3f, 0.3f}, {0.3f, -0.4f}, 0.04f)), Role::Stripe);
  l.canopy = roundedRect({0, 0.46f}, {0.2f, 0.08f}, 0.06f);
  l.engines = {{0.2f, -0.66f}, {-0.2f, -0.66f}, {0.64f, -0.62f}, {-0.64f, -0.62f}};
  l.engineWidth = 0.12f;
  // The third pair lies on the side pods of d = 2. This form lights two lamps more than the early
  // ones, so the pair is lit from d = 3, when the pods are already there.
  l.lights = {{0.88f, -0.12f}, {-0.88f, -0.12f}, {0.3f, 0.66f},
              {-0.3f, 0.66f},  {0.7f, 0.46f},    {-0.7f, 0.46f}};
  return l;
}

Layout starForm(int d) {
  Layout l;
  add(l, rounded(star({0, -0.02f}, 5, 0.86f, 0.38f), 0.03f), Role::Wing);
  if (d >= 1) add(l, star({0, -0.02f}, 5, 0.7f, 0.5f), Role::Stripe);
  // Smaller than the stripe star before it, so from d = 2 on the stripe shows as a band around
  // this one.
  if (d >= 2) add(l, rounded(star({0, -0.02f}, 5, 0.5f, 0.26f), 0.02f), Role::Trim);
  add(l, mirroredPolygon({{0, 0.76f}, {0.14f, 0.36f}, {0.25f, -0.1f}, {0.2f, -0.36f}, {0, -0.44f}}),
      Role::Hull);
  if (d >= 4) add(l, ring({0, 0.02f}, 0.2f, 0.04f), Role::Stripe);
  l.canopy = circle({0, 0.06f}, 0.13f);
  l.engines = {{0, -0.44f}};
  if (d >= 3) l.engines = {{0, -0.44f}, {0.24f, -0.52f}, {-0.24f, -0.52f}};
  l.engineWidth = 0.12f;
  l.lights = {{0.8f, 0.24f},    {-0.8f, 0.24f}, {0.49f, -0.68f},
              {-0.49f, -0.68f}, {0.0f, 0.62f},  {0.0f, -0.2f}};
  return l;
}

Layout crown(int d) {
  Layout l;
  add(l,
      mirroredPolygon({{0, 0.62f},
                       {0.16f, 0.3f},
                       {0.38f, 0.72f},
                       {0.52f, 0.12f},
                       {0.88f, 0.52f},
                       {0.8f, -0.32f},
                       {0.6f, -0.6f},
                       {0, -0.52f}}),
      Role::Wing);
  add(l, roundedRect({0, -0.3f}, {0.74f, 0.11f}, 0.05f), Role::Trim);
  if (d >= 1) add(l, mirrorX(segment({0.38f, 0.6f}, {0.46f, 0.1f}, 0.05f)), Role::Stripe);
  if (d >= 2)
    add(l, mirrorX(polygon({{0.76f, -0.36f}, {0.9f, -0.62f}, {0.62f, -0.5f}})), Role::Trim);
  if (d >= 3) add(l, mirrorX(segment({0.78f, 0.42f}, {0.72f, -0.1f}, 0.045f)), Role::Stripe);
  add(l, mirroredPolygon({{0, 0.92f}, {0.12f, 0.55f}, {0.19f, -0.1f}, {0.16f, -0.64f}, {0, -0.7f}}),
      Role::Hull);
  l.canopy = ellipse({0, 0.3f}, 0.08f, 0.18f);
  l.engines = {{0, -0.7f}, {0.45f, -0.56f}, {-0.45f, -0.56f}};
  l.engineWidth = 0.11f;
  // The first two pairs sit just below the peaks of the wing outline, such as 0.64 under the peak
  // at 0.72, so a change to those points should move the lights too.
  l.lights = {{0.38f, 0.64f},  {-0.38f, 0.64f}, {0.84f, 0.44f},
              {-0.84f, 0.44f}, {0.45f, -0.3f},  {-0.45f, -0.3f}};
  return l;
}

// The order of kForms must match the rows of kSchemeOf, since the same form number indexes both.
// form must be 0 to 7.
Layout layoutFor(int form, int detail) {
  using Maker = Layout (*)(int);
  static constexpr Maker kForms[8] = {dart,     delta, twinBoom, arrow,
                                      crescent, heavy, starForm, crown};
  return kForms[form](detail);
}

Color roleColor(Role r, const Scheme& s) {
  switch (r) {
    case Role::Wing:
      // The wing is the hull colour darkened, with a little trim mixed in, so the hull stands out
      // from it while the two still match.
      return mix(darken(s.hull, 0.22f), s.trim, 0.12f);
    case Role::Hull:
      return s.hull;
    case Role::Trim:
      return s.trim;
    case Role::Dark:
      return darken(desaturate(s.hull, 0.5f), 0.55f);
    case Role::Stripe:
      return s.trim;
  }
  return s.hull;
}

// Unites the parts that make the outline, for the aura and the underlay. Stripes are left out
// because they are painted only where the canvas is already covered and so add nothing to it.
Shape silhouette(const Layout& l) {
  std::vector<Shape> all;
  for (const Part& p : l.parts) {
    if (p.role != Role::Stripe) all.push_back(p.shape);
  }
  return unite(all);
}

// Engines burn longer and brighter as the ship levels up.
void paintFlames(Canvas& c, const Layout& l, const Scheme& s, float power) {
  for (Point e : l.engines) {
    // The engine must lie above -0.9, or the length would not be positive. For crown's middle
    // engine at -0.7 and power 1 the wish is 0.32, but the limit is -0.7 + 0.9 = 0.2. For dart at
    // power 0 the limit is 0.3, so the flame keeps its 0.16.
    float len = std::min(0.16f + 0.16f * power, e.y + 0.9f);  // the flame stays inside the picture
    float w = l.engineWidth * 0.55f;
    Point mid{e.x, e.y - len * 0.5f};
    Shape flame = ellipse(mid, w, len * 0.5f + 0.02f);
    c.glow(flame, 0.06f, withAlpha(s.engine, 0.4f + 0.35f * power));
    c.fill(flame,
           Fill::linear(e, lighten(s.engine, 0.3f), {e.x, e.y - len}, withAlpha(s.engine, 0.0f)),
           Blend::Add);
    c.fill(ellipse({e.x, e.y - len * 0.25f}, w * 0.55f, len * 0.32f),
           Fill::linear(e, {1, 1, 1, 1}, {e.x, e.y - len * 0.6f}, withAlpha(s.engine, 0)));
    // Painted after the flame to cover its root; the ship's parts come later still and may cover
    // some of this block.
    c.fill(roundedRect(e, {w * 1.05f, 0.05f}, 0.025f), roleColor(Role::Dark, s));
  }
}

void paintPart(Canvas& c, const Part& p, const Scheme& s, bool panelLines) {
  Color col = roleColor(p.role, s);
  // Stripes are flat colour with a thin bright edge. Atop keeps both from spilling over the ship's
  // outline, and the early return skips the shading that solid parts get.
  if (p.role == Role::Stripe) {
    c.fill(p.shape, col, Blend::Atop);
    c.stroke(p.shape, c.px(1.0f), withAlpha(lighten(col, 0.6f), 0.7f), Blend::Atop);
    return;
  }
  body(c, p.shape, col);
  if (panelLines && p.role != Role::Trim) {
    c.stroke(rounded(p.shape, -0.08f), c.px(1.0f), withAlpha(darken(col, 0.55f), 0.55f),
             Blend::Atop);
  }
}

// Grows in twos so that lamps are lit in whole pairs. detail must be 0 to 4.
int litCount(int detail) {
  constexpr int kLit[5] = {0, 0, 2, 4, 6};
  return kLit[detail];
}

// The last look gets a radiant halo, a ring of light and twinkling stars.
void paintSplendour(Canvas& c, const Scheme& s) {
  c.glow(circle({0, 0.05f}, 0.2f), 0.8f, withAlpha(s.engine, 0.4f));
  c.glow(ring({0, 0.0f}, 0.8f, 0.02f), 0.07f, withAlpha(s.hull, 0.7f));
  c.fill(ring({0, 0.0f}, 0.8f, c.px(2.0f)), withAlpha(lighten(s.hull, 0.7f), 0.9f));
  const Point sparks[] = {
      {0.0f, 0.86f}, {0.6f, 0.64f}, {-0.6f, 0.64f}, {0.68f, -0.62f}, {-0.68f, -0.62f}};
  for (Point p : sparks) {
    c.glow(circle(p, 0.015f), 0.07f, withAlpha(s.engine, 0.7f));
    // The star grows with its distance from the middle height: the top one at y = 0.86 gets 0.06 +
    // 0.03 * 0.74, about 0.082, and those at 0.64 about 0.072.
    c.fill(star(p, 4, 0.06f + 0.03f * p.y * p.y, 0.018f), Color{1, 1, 1, 1});
  }
}

platform::Image paintSkin(int index) {
  int form = index / kHeroSkinsPerForm;
  int detail = index % kHeroSkinsPerForm;
  // With five looks to a form, index 7 is form 1 and detail 2, whose table entry is 7, the onyx
  // scheme.
  const Scheme& s = kSchemes[size_t(kSchemeOf[form][detail])];
  Layout l = layoutFor(form, detail);
  Canvas c(kHeroSkinPx, kHeroSkinPx,
           kHeroPixelsPerUnit * 0.5f);  // a canvas unit is half a world unit
  bool aura = detail == 4 || form >= 6;
  // Baked distances must reach as far as the widest effect painted around the ship. The aura glows
  // out to 0.07, inside 0.075, and without an aura the underlay's 3 pixels fit inside 3.5. Widen
  // either effect and this must grow too.
  float reach = aura ? 0.075f : c.px(3.5f);
  for (Part& p : l.parts) p.shape = c.bake(p.shape, reach, c.px(6.0f));
  // Built from the parts just baked, then baked itself, because both the aura and the underlay use
  // it.
  Shape all = c.bake(silhouette(l), reach);
  // Only the very last skin gets this, and it comes first so that everything else is painted over
  // it.
  if (index == kHeroSkinCount - 1) paintSplendour(c, s);
  // The glow strengthens with the form, from 0.25 for form 0 to 0.46 for form 7.
  if (aura) c.glow(all, 0.07f, withAlpha(s.trim, 0.25f + 0.03f * form));
  underlay(c, all, c.px(3.0f));
  // Power runs evenly from 0 for the first skin to 1 for the last, across all forms.
  paintFlames(c, l, s, float(index) / float(kHeroSkinCount - 1));
  for (const Part& p : l.parts) paintPart(c, p, s, detail >= 3);
  glass(c, l.canopy, s.canopy);
  // Forms from 4 on light one more pair. At detail 4 that would be 6 + 2 = 8, so the count is held
  // to the six lights a layout has.
  int lit = std::min(litCount(detail) + (form >= 4 ? 2 : 0), int(l.lights.size()));
  for (int i = 0; i < lit; ++i) lamp(c, l.lights[size_t(i)], 0.032f, lighten(s.trim, 0.3f));
  return c.image();
}

}  // namespace

std::vector<platform::SpritePtr> heroSkins() {
  std::vector<platform::SpritePtr> out;
  for (int i = 0; i < kHeroSkinCount; ++i) {
    // The place in the list, the number in the name and the skin index are the same, so a change
    // to the order also changes which ship a name stands for.
    out.push_back(
        platform::Sprite::make("hero_skin_" + std::to_string(i), paintSkin(i), kHeroPixelsPerUnit));
  }
  return out;
}

}  // namespace nimbrel::content
