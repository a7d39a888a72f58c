#include "art/hero_skins.h"

#include <algorithm>
#include <array>
#include <string>

#include "art/canvas.h"
#include "art/style.h"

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

enum class Role { Wing, Hull, Trim, Dark, Stripe };

struct Part {
  Shape shape;
  Role role;
};

// Every form is a design that spins about its centre: the ship turns all the time while it
// fires elsewhere, so nothing in it may read as a nose.
struct Layout {
  std::vector<Part> parts;
  Shape canopy;
  std::vector<Point> lights;  // lit in this order as the look gets richer
};

void add(Layout& l, Shape s, Role r) {
  l.parts.push_back({std::move(s), r});
}

// n copies of a shape turned evenly about the centre, the first as given.
Shape spun(const Shape& s, int n, float offset = 0.0f) {
  std::vector<Shape> all;
  for (int i = 0; i < n; ++i) all.push_back(rotated(s, offset + 2.0f * kPi * float(i) / float(n)));
  return unite(all);
}

std::vector<Point> around(int n, float r, float offset = 0.0f) {
  std::vector<Point> out;
  for (int i = 0; i < n; ++i) out.push_back(Point::polar(offset + 2.0f * kPi * float(i) / n, r));
  return out;
}

Shape dots(const std::vector<Point>& at, float r) {
  std::vector<Shape> all;
  for (Point p : at) all.push_back(circle(p, r));
  return unite(all);
}

// A flying disc: a broad rim round a raised hull and a glass dome.
Layout saucer(int d) {
  Layout l;
  add(l, circle({0, 0}, 0.88f), Role::Wing);
  if (d >= 1) add(l, ring({0, 0}, 0.74f, 0.05f), Role::Stripe);
  if (d >= 2) add(l, dots(around(3, 0.7f, kPi / 2), 0.1f), Role::Trim);
  if (d >= 4) add(l, spun(segment({0.5f, 0}, {0.62f, 0}, 0.04f), 12), Role::Stripe);
  add(l, circle({0, 0}, 0.46f), Role::Hull);
  if (d >= 3) add(l, ring({0, 0}, 0.38f, 0.04f), Role::Stripe);
  l.canopy = circle({0, 0.02f}, 0.24f);
  l.lights = around(8, 0.82f);
  return l;
}

// Four broad blades round a hub.
Layout rotor(int d) {
  Layout l;
  add(l, spun(roundedRect({0.52f, 0.0f}, {0.36f, 0.15f}, 0.13f), 4), Role::Wing);
  if (d >= 1) add(l, spun(segment({0.3f, 0.0f}, {0.76f, 0.0f}, 0.05f), 4), Role::Stripe);
  if (d >= 2) add(l, dots(around(4, 0.8f), 0.09f), Role::Trim);
  if (d >= 4) add(l, spun(segment({0.34f, 0.1f}, {0.7f, 0.1f}, 0.03f), 4), Role::Stripe);
  add(l, circle({0, 0}, 0.34f), Role::Hull);
  if (d >= 3) add(l, ring({0, 0}, 0.27f, 0.035f), Role::Stripe);
  l.canopy = circle({0, 0}, 0.17f);
  l.lights = around(4, 0.8f);
  for (Point p : around(4, 0.52f, kPi / 4)) l.lights.push_back(p);
  return l;
}

// A wheel: a thick ring held by spokes.
Layout wheel(int d) {
  Layout l;
  add(l, ring({0, 0}, 0.74f, 0.26f), Role::Wing);
  if (d >= 1) add(l, ring({0, 0}, 0.74f, 0.05f), Role::Stripe);
  add(l, spun(segment({0.2f, 0}, {0.66f, 0}, 0.11f), 6, kPi / 2), Role::Trim);
  if (d >= 3) add(l, spun(segment({0.24f, 0}, {0.6f, 0}, 0.04f), 6, kPi / 2), Role::Stripe);
  if (d >= 2) add(l, dots(around(6, 0.74f, kPi / 6), 0.07f), Role::Dark);
  add(l, circle({0, 0}, 0.3f), Role::Hull);
  if (d >= 4) add(l, ring({0, 0}, 0.88f, 0.03f), Role::Trim);
  l.canopy = circle({0, 0}, 0.15f);
  l.lights = around(6, 0.74f);
  return l;
}

// Four hooked blades, like a thrown star.
Layout shuriken(int d) {
  Layout l;
  Shape blade = polygon({{0.12f, 0.2f}, {0.88f, 0.06f}, {0.5f, -0.14f}, {0.2f, -0.14f}});
  add(l, spun(rounded(blade, 0.02f), 4), Role::Wing);
  if (d >= 1) add(l, spun(segment({0.26f, 0.04f}, {0.7f, 0.02f}, 0.04f), 4), Role::Stripe);
  if (d >= 2)
    add(l, spun(polygon({{0.2f, -0.02f}, {0.5f, -0.12f}, {0.22f, -0.12f}}), 4), Role::Trim);
  add(l, regularPolygon({0, 0}, 8, 0.33f), Role::Hull);
  if (d >= 3) add(l, ring({0, 0}, 0.26f, 0.035f), Role::Stripe);
  if (d >= 4) add(l, spun(circle({0.6f, 0.04f}, 0.05f), 4), Role::Dark);
  l.canopy = circle({0, 0}, 0.16f);
  l.lights = around(4, 0.78f, 0.07f);
  for (Point p : around(4, 0.3f, kPi / 4)) l.lights.push_back(p);
  return l;
}

// A cog: a toothed disc with a deep core.
Layout cog(int d) {
  Layout l;
  add(l, rounded(star({0, 0}, 10, 0.86f, 0.7f, 0.0f), 0.03f), Role::Wing);
  if (d >= 1) add(l, ring({0, 0}, 0.6f, 0.05f), Role::Stripe);
  if (d >= 2) add(l, dots(around(5, 0.6f, kPi / 2), 0.075f), Role::Dark);
  add(l, circle({0, 0}, 0.44f), Role::Hull);
  add(l, spun(segment({0.16f, 0}, {0.38f, 0}, 0.06f), 5, kPi / 2), Role::Trim);
  if (d >= 4) add(l, ring({0, 0}, 0.44f, 0.03f), Role::Stripe);
  l.canopy = circle({0, 0}, d >= 3 ? 0.2f : 0.16f);
  l.lights = around(10, 0.8f);
  return l;
}

// A slim ring carrying four pods.
Layout podRing(int d) {
  Layout l;
  add(l, ring({0, 0}, 0.6f, 0.14f), Role::Wing);
  add(l, dots(around(4, 0.68f), 0.2f), Role::Hull);
  if (d >= 1) add(l, ring({0, 0}, 0.6f, 0.035f), Role::Stripe);
  if (d >= 2) add(l, spun(segment({0.22f, 0}, {0.5f, 0}, 0.06f), 4, kPi / 4), Role::Trim);
  if (d >= 4) add(l, dots(around(4, 0.68f), 0.09f), Role::Dark);
  add(l, circle({0, 0}, 0.25f), Role::Hull);
  if (d >= 3) add(l, ring({0, 0}, 0.2f, 0.03f), Role::Stripe);
  l.canopy = circle({0, 0}, 0.13f);
  l.lights = around(4, 0.68f);
  for (Point p : around(4, 0.6f, kPi / 4)) l.lights.push_back(p);
  return l;
}

// A gyroscope: two crossed oval rings round a bright core.
Layout gyro(int d) {
  Layout l;
  Shape oval = subtract(ellipse({0, 0}, 0.9f, 0.4f), ellipse({0, 0}, 0.74f, 0.26f));
  add(l, spun(oval, 3), Role::Wing);
  if (d >= 2) add(l, oval, Role::Trim);
  if (d >= 1) add(l, ring({0, 0}, 0.36f, 0.04f), Role::Stripe);
  add(l, circle({0, 0}, 0.3f), Role::Hull);
  if (d >= 4) add(l, dots(around(3, 0.5f, kPi / 6), 0.07f), Role::Dark);
  l.canopy = circle({0, 0}, d >= 3 ? 0.19f : 0.15f);
  l.lights = around(6, 0.82f);
  return l;
}

// A crowned disc: an eight-sided plate ringed with studs, the last form's regalia.
Layout crownDisc(int d) {
  Layout l;
  add(l, rounded(regularPolygon({0, 0}, 8, 0.86f, kPi / 8), 0.05f), Role::Wing);
  add(l, rounded(star({0, 0}, 8, 0.7f, 0.5f, kPi / 8), 0.02f), Role::Trim);
  if (d >= 1) add(l, ring({0, 0}, 0.78f, 0.035f), Role::Stripe);
  if (d >= 2) add(l, dots(around(8, 0.78f, kPi / 8), 0.06f), Role::Dark);
  add(l, circle({0, 0}, 0.4f), Role::Hull);
  if (d >= 3) add(l, star({0, 0}, 8, 0.34f, 0.2f), Role::Stripe);
  if (d >= 4) add(l, ring({0, 0}, 0.4f, 0.03f), Role::Trim);
  l.canopy = circle({0, 0}, 0.18f);
  l.lights = around(8, 0.64f, kPi / 8);
  return l;
}

Layout layoutFor(int form, int detail) {
  using Maker = Layout (*)(int);
  // Neighbours differ most: a full disc never follows another.
  static constexpr Maker kForms[8] = {saucer, rotor,   wheel, shuriken,
                                      cog,    podRing, gyro,  crownDisc};
  return kForms[form](detail);
}

Color roleColor(Role r, const Scheme& s) {
  switch (r) {
    case Role::Wing:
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

Shape silhouette(const Layout& l) {
  std::vector<Shape> all;
  for (const Part& p : l.parts) {
    if (p.role != Role::Stripe) all.push_back(p.shape);
  }
  return unite(all);
}

// A ring of light just inside the rim that grows with the ship's level: the faster it
// spins, the brighter its edge.
void paintRimLight(Canvas& c, const Scheme& s, float power) {
  c.glow(ring({0, 0}, 0.8f, 0.01f), 0.04f + 0.05f * power,
         withAlpha(s.engine, 0.15f + 0.45f * power), Blend::Atop);
}

void paintPart(Canvas& c, const Part& p, const Scheme& s, bool panelLines) {
  Color col = roleColor(p.role, s);
  if (p.role == Role::Stripe) {
    c.fill(p.shape, col, Blend::Atop);
    c.stroke(p.shape, c.line(1.0f), withAlpha(lighten(col, 0.6f), 0.7f), Blend::Atop);
    return;
  }
  body(c, p.shape, col);
  if (panelLines && p.role != Role::Trim) {
    c.stroke(rounded(p.shape, -0.08f), c.line(1.0f), withAlpha(darken(col, 0.55f), 0.55f),
             Blend::Atop);
  }
}

int litCount(int detail) {
  constexpr int kLit[5] = {0, 0, 2, 4, 6};
  return kLit[detail];
}

// The last look gets a radiant halo, a ring of light and twinkling stars.
void paintSplendour(Canvas& c, const Scheme& s) {
  c.glow(circle({0, 0.05f}, 0.2f), 0.8f, withAlpha(s.engine, 0.4f));
  c.glow(ring({0, 0.0f}, 0.8f, 0.02f), 0.07f, withAlpha(s.hull, 0.7f));
  c.fill(ring({0, 0.0f}, 0.8f, c.line(2.0f)), withAlpha(lighten(s.hull, 0.7f), 0.9f));
  const Point sparks[] = {
      {0.0f, 0.86f}, {0.6f, 0.64f}, {-0.6f, 0.64f}, {0.68f, -0.62f}, {-0.68f, -0.62f}};
  for (Point p : sparks) {
    c.glow(circle(p, 0.015f), 0.07f, withAlpha(s.engine, 0.7f));
    c.fill(star(p, 4, 0.06f + 0.03f * p.y * p.y, 0.018f), Color{1, 1, 1, 1});
  }
}

}  // namespace

platform::Image heroSkinPicture(int index, int px) {
  int form = index / kHeroSkinsPerForm;
  int detail = index % kHeroSkinsPerForm;
  const Scheme& s = kSchemes[size_t(kSchemeOf[form][detail])];
  Layout l = layoutFor(form, detail);
  // A canvas unit is half a world unit of the sprite.
  const float scale = float(px) / float(kHeroSkinPx);
  Canvas c(px, px, kHeroPixelsPerUnit * 0.5f * scale, scale);
  bool aura = detail == 4 || form >= 6;
  float reach = aura ? 0.075f : c.line(3.5f);
  for (Part& p : l.parts) p.shape = c.bake(p.shape, reach, c.line(6.0f));
  Shape all = c.bake(silhouette(l), reach);
  if (index == kHeroSkinCount - 1) paintSplendour(c, s);
  if (aura) c.glow(all, 0.07f, withAlpha(s.trim, 0.25f + 0.03f * form));
  underlay(c, all, c.line(3.0f));
  for (const Part& p : l.parts) paintPart(c, p, s, detail >= 3);
  paintRimLight(c, s, float(index) / float(kHeroSkinCount - 1));
  glass(c, l.canopy, s.canopy);
  int lit = std::min(litCount(detail) + (form >= 4 ? 2 : 0), int(l.lights.size()));
  for (int i = 0; i < lit; ++i) lamp(c, l.lights[size_t(i)], 0.032f, lighten(s.trim, 0.3f));
  return c.image();
}

std::vector<platform::SpritePtr> heroSkins() {
  std::vector<platform::SpritePtr> out;
  for (int i = 0; i < kHeroSkinCount; ++i) {
    out.push_back(platform::Sprite::later(
        "hero_skin_" + std::to_string(i), kHeroPixelsPerUnit,
        [i] { return std::make_shared<const platform::Image>(heroSkinPicture(i, kHeroSkinPx)); }));
  }
  return out;
}

}  // namespace nimbrel::content
