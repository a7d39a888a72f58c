/*
 * Paints the pictures of each enemy kind: four damage stages and a golden bonus look. A maker
 * function describes the craft as an Art, whose parts carry roles instead of colours, and a Look
 * supplies the colours and wear, so one geometry serves the whole sheet. enemySheet returns
 * sprites that share a single deferred job. When that job runs it samples the shapes once, and
 * then paintEntry layers outline, parts, lamps and finally damage or the bonus emblem for each
 * entry.
 */
#include "art/enemy_sheets.h"

#include <algorithm>
#include <array>
#include <string>

#include "art/canvas.h"
#include "art/random.h"
#include "art/style.h"

namespace nimbrel::content {

namespace {

constexpr float kPi = 3.14159265f;

// The colours and condition a craft is painted with. The defaults describe an unhurt craft; kGold
// relies on them because it does not go through worn().
struct Look {
  Color body, trim, lens;
  // From 0 (out) to 1 (full); dims both the lens and the lamps.
  float lights = 1.0f;
  float dark = 0.0f;  // wear: how much every painted colour is darkened and greyed
  float grey = 0.0f;
};

// A role decides a part's colour in pureColor, its way of painting in paintPart, and whether it
// counts as solid in silhouetteOf. A new role has to be considered in all three: the two switches
// would treat it as Body by default, while the silhouette would leave it out.
enum class Role { Body, Trim, Metal, Stripe, Lens, Pale, Pupil, Fold };

struct Part {
  Shape shape;
  Role role;
};

// The order of parts is the painting order, back to front, so details must be added after the
// solid parts they lie on. The centre is where damage starts its search for the edge and where the
// bonus emblem sits, so it has to lie inside the silhouette.
struct Art {
  std::vector<Part> parts;
  std::vector<Point> lamps;
  Point centre;
};

void add(Art& a, Shape s, Role r) {
  a.parts.push_back({std::move(s), r});
}

Art trapezoid() {
  Art a;
  add(a, roundedRect({0, -0.56f}, {0.1f, 0.24f}, 0.04f), Role::Metal);
  add(a, roundedRect({0, -0.76f}, {0.15f, 0.06f}, 0.03f), Role::Trim);
  add(a, rounded(polygon({{-0.8f, 0.5f}, {0.8f, 0.5f}, {0.46f, -0.4f}, {-0.46f, -0.4f}}), 0.05f),
      Role::Body);
  add(a,
      rounded(polygon({{-0.74f, 0.54f}, {0.74f, 0.54f}, {0.66f, 0.34f}, {-0.66f, 0.34f}}), 0.03f),
      Role::Trim);
  add(a, mirrorX(segment({0.36f, 0.18f}, {0.44f, -0.22f}, 0.06f)), Role::Stripe);
  add(a, circle({0, 0.02f}, 0.2f), Role::Lens);
  a.lamps = {{0.6f, 0.44f}, {-0.6f, 0.44f}};
  a.centre = {0, 0.02f};
  return a;
}

Art tricher() {
  Art a;
  // mirroredPolygon takes one half of an outline that starts and ends on x = 0, whereas mirrorX
  // makes a second copy of a complete shape on the other side.
  add(a, mirroredPolygon({{0, 0.3f}, {0.13f, 0.14f}, {0.09f, -0.55f}, {0, -0.88f}}), Role::Trim);
  add(a,
      mirrorX(polygon({{0.3f, 0.32f},
                       {0.68f, 0.22f},
                       {0.82f, -0.2f},
                       {0.66f, -0.8f},
                       {0.57f, -0.36f},
                       {0.36f, -0.06f}})),
      Role::Trim);
  add(a, mirroredPolygon({{0, 0.8f}, {0.42f, 0.72f}, {0.62f, 0.4f}, {0.45f, 0.08f}, {0, -0.04f}}),
      Role::Body);
  add(a, mirrorX(segment({0.28f, 0.62f}, {0.46f, 0.3f}, 0.05f)), Role::Stripe);
  add(a, circle({0, 0.38f}, 0.15f), Role::Lens);
  a.lamps = {{0.66f, -0.64f}, {-0.66f, -0.64f}, {0, -0.7f}};
  a.centre = {0, 0.38f};
  return a;
}

Art kite() {
  Art a;
  add(a, mirrorX(polygon({{0.45f, 0.24f}, {0.86f, 0.36f}, {0.6f, 0.02f}})), Role::Trim);
  add(a, mirroredPolygon({{0, 0.82f}, {0.62f, 0.16f}, {0, -0.88f}}), Role::Body);
  add(a, segment({0, 0.7f}, {0, -0.74f}, 0.05f), Role::Stripe);
  // The two stripes cross at (0, 0.16), level with the side corners; that point is also the art's
  // centre, so the bonus emblem covers the crossing.
  add(a, segment({-0.5f, 0.16f}, {0.5f, 0.16f}, 0.05f), Role::Stripe);
  add(a, mirroredPolygon({{0, 0.0f}, {0.13f, -0.2f}, {0, -0.56f}}), Role::Lens);
  a.lamps = {{0.54f, 0.16f}, {-0.54f, 0.16f}, {0, 0.7f}};
  a.centre = {0, 0.16f};
  return a;
}

Art driver() {
  Art a;
  add(a, mirrorX(polygon({{0.28f, 0.76f}, {0.64f, 0.6f}, {0.68f, 0.04f}, {0.28f, 0.12f}})),
      Role::Trim);
  add(a, roundedRect({0, -0.42f}, {0.11f, 0.36f}, 0.04f), Role::Metal);
  add(a, roundedRect({0, 0.36f}, {0.3f, 0.48f}, 0.14f), Role::Body);
  for (float y : {-0.3f, -0.46f, -0.62f})
    add(a, roundedRect({0, y}, {0.15f, 0.03f}, 0.02f), Role::Trim);
  add(a, roundedRect({0, 0.46f}, {0.11f, 0.24f}, 0.09f), Role::Lens);
  add(a, circle({0, -0.78f}, 0.08f), Role::Lens);
  a.lamps = {{0.6f, 0.54f}, {-0.6f, 0.54f}};
  a.centre = {0, 0.46f};
  return a;
}

Art thinker() {
  Art a;
  add(a, mirrorX(roundedRect({0.52f, -0.48f}, {0.065f, 0.32f}, 0.03f)), Role::Metal);
  add(a, mirrorX(roundedRect({0.52f, -0.14f}, {0.16f, 0.18f}, 0.08f)), Role::Trim);
  add(a, roundedRect({0, -0.24f}, {0.42f, 0.1f}, 0.05f), Role::Trim);
  add(a, circle({0, 0.22f}, 0.58f), Role::Body);
  // Running from an angle to pi minus that angle makes the arc symmetric about the vertical axis,
  // so it needs no mirrorX.
  add(a, arc({0, 0.22f}, 0.44f, 0.035f, 0.55f, kPi - 0.55f), Role::Fold);
  add(a, mirrorX(arc({0.24f, 0.5f}, 0.14f, 0.03f, -0.2f, 2.2f)), Role::Fold);
  add(a, arc({0, 0.56f}, 0.12f, 0.03f, 0.3f, kPi - 0.3f), Role::Fold);
  add(a, ellipse({0, 0.08f}, 0.31f, 0.22f), Role::Pale);
  add(a, circle({0, 0.02f}, 0.15f), Role::Lens);
  // Sits 0.03 below the lens centre, which turns the gaze downward, the way the craft faces.
  add(a, circle({0, -0.01f}, 0.06f), Role::Pupil);
  a.lamps = {{0.52f, -0.76f}, {-0.52f, -0.76f}};
  a.centre = {0, 0.02f};
  return a;
}

Art crosser() {
  Art a;
  Shape blade = polygon({{-0.92f, 0},
                         {-0.64f, 0.15f},
                         {0.64f, 0.15f},
                         {0.92f, 0},
                         {0.64f, -0.15f},
                         {-0.64f, -0.15f}});
  // The second blade covers the first one's stripe where they cross. That overlap reaches about
  // 0.21 from the centre (0.15 times the square root of 2), so the trim disc of radius 0.3 added
  // next hides it.
  for (float turn : {kPi / 4, -kPi / 4}) {
    add(a, rotated(blade, turn), Role::Body);
    add(a, rotated(segment({-0.62f, 0}, {0.62f, 0}, 0.06f), turn), Role::Stripe);
  }
  add(a, circle({0, 0}, 0.3f), Role::Trim);
  add(a, circle({0, 0}, 0.15f), Role::Lens);
  a.lamps = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
  return a;
}

// Makes a closed outline with two vertices per tooth, a valley and then a tip. The tip comes at
// 0.78 of the step, so teeth lean to one side: with 14 teeth a step is 25.7 degrees, rising over
// about 20 and dropping over the remaining 5.7.
Shape sawTeeth(int teeth, float tip, float valley) {
  std::vector<Point> v;
  float step = 2.0f * kPi / float(teeth);
  for (int i = 0; i < teeth; ++i) {
    v.push_back(Point::polar(float(i) * step, valley));
    v.push_back(Point::polar((float(i) + 0.78f) * step, tip));
  }
  return polygon(std::move(v));
}

Art sunsaw() {
  Art a;
  add(a, sawTeeth(14, 0.86f, 0.64f), Role::Pale);
  // Slightly smaller than the teeth's valley radius of 0.64, so a thin pale rim stays visible
  // round the disc.
  add(a, circle({0, 0}, 0.6f), Role::Metal);
  add(a, ring({0, 0}, 0.46f, 0.05f), Role::Stripe);
  add(a, circle({0, 0}, 0.27f), Role::Body);
  for (int i = 0; i < 6; ++i)
    add(a, circle(Point::polar(float(i) * kPi / 3 + 0.5f, 0.37f), 0.04f), Role::Trim);
  add(a, circle({0, 0}, 0.12f), Role::Lens);
  return a;
}

Art artFor(int kind) {
  using Maker = Art (*)();
  // Position is the kind number, so this order must match kLooks. The index is not checked here;
  // enemySheet clamps it beforehand.
  static constexpr Maker kKinds[kEnemyKinds] = {trapezoid, tricher, kite,  driver,
                                                thinker,   crosser, sunsaw};
  return kKinds[kind]();
}

// Body, trim, lens for each kind.
const std::array<Look, kEnemyKinds> kLooks{{
    {rgb(0xe8384a), rgb(0xffb03a), rgb(0xfff06a)},
    {rgb(0xb444f0), rgb(0xff70d8), rgb(0xff4fb8)},
    {rgb(0x8fe03a), rgb(0x28b878), rgb(0xeaff6a)},
    {rgb(0x3f94ff), rgb(0xa8e4ff), rgb(0x5affff)},
    {rgb(0xff6fb0), rgb(0x8a4fe0), rgb(0xffd84a)},
    {rgb(0x22c8b8), rgb(0xff5a9a), rgb(0xa8ffff)},
    {rgb(0xff6a2a), rgb(0xffc040), rgb(0xfff0a0)},
}};

const Look kGold{rgb(0xffc63a), rgb(0xfff0a8), rgb(0xffffff)};

Color metalOf(const Look& k) {
  // Three quarters fixed dark slate and one quarter greyed body colour, so the metal of each kind
  // takes a hint of its own hue.
  return mix(rgb(0x3a3f52), desaturate(k.body, 0.6f), 0.25f);
}

// Gives a role's colour before wear. Lens has no case because paintLens reads k.lens directly.
Color pureColor(Role r, const Look& k) {
  switch (r) {
    case Role::Trim:
    case Role::Stripe:
      return k.trim;
    case Role::Metal:
      return metalOf(k);
    case Role::Pale:
      return mix(rgb(0xe8ecf6), k.body, 0.12f);
    case Role::Fold:
      return withAlpha(darken(k.body, 0.45f), 0.75f);
    case Role::Pupil:
      return rgb(0x160a24);
    default:
      return k.body;
  }
}

Color roleColor(Role r, const Look& k) {
  // Wear is applied here in one place, so scratches, which also ask for the Body colour, match the
  // worn hull. The lens is dimmed through lights instead.
  return darken(desaturate(pureColor(r, k), k.grey), k.dark);
}

void paintLens(Canvas& c, const Shape& s, const Look& k) {
  // At stage 0 lights is 0.15, so the lens is mostly its darkened colour; at 1 it is the pure one.
  // The glow and the bright middle fade by the same factor.
  Color lit = mix(darken(k.lens, 0.75f), k.lens, k.lights);
  c.glow(s, 0.11f, withAlpha(k.lens, 0.55f * k.lights));
  Point mid{(s.bounds.x0 + s.bounds.x1) * 0.5f, (s.bounds.y0 + s.bounds.y1) * 0.5f};
  // Half the longer side, so the gradient also spans the long axis of a lens that is not round.
  float r = std::max(s.bounds.x1 - s.bounds.x0, s.bounds.y1 - s.bounds.y0) * 0.5f;
  c.fill(s, Fill::radial(mid, r, lighten(lit, 0.8f * k.lights), darken(lit, 0.2f)));
  c.stroke(s, c.px(1.3f), withAlpha(lighten(lit, 0.5f), 0.8f));
}

// Stripes and folds are painted Atop, so they show solely where something is already painted and
// must follow the part they decorate. Body, Trim, Metal and Pale share the default branch and get
// the full body() treatment.
void paintPart(Canvas& c, const Part& p, const Look& k) {
  switch (p.role) {
    case Role::Stripe:
      c.fill(p.shape, roleColor(p.role, k), Blend::Atop);
      c.stroke(p.shape, c.px(1.0f), withAlpha(lighten(roleColor(p.role, k), 0.6f), 0.6f),
               Blend::Atop);
      return;
    case Role::Fold:
      c.fill(p.shape, roleColor(p.role, k), Blend::Atop);
      return;
    case Role::Lens:
      paintLens(c, p.shape, k);
      return;
    case Role::Pupil:
      c.fill(p.shape, roleColor(p.role, k));
      return;
    default:
      body(c, p.shape, roleColor(p.role, k));
  }
}

// Joins the solid roles into one shape. The result serves the underlay and bonus glow, and
// damage() uses it as the distance field in which edges are found.
Shape silhouetteOf(const Art& a) {
  std::vector<Shape> all;
  for (const Part& p : a.parts) {
    if (p.role == Role::Body || p.role == Role::Trim || p.role == Role::Metal ||
        p.role == Role::Pale) {
      all.push_back(p.shape);
    }
  }
  return unite(all);
}

void paintArt(Canvas& c, const Art& a, const Look& k) {
  for (const Part& p : a.parts) paintPart(c, p, k);
  // Failing lamps lose both colour and strength: the strength passed below is 0.9 at stage 0 and
  // 2.6 at stage 3.
  Color light = mix(rgb(0x2a1a20), lighten(roleColor(Role::Trim, k), 0.4f), k.lights);
  for (Point p : a.lamps) lamp(c, p, 0.05f, light, 0.6f + 2.0f * k.lights);
}

// Returns a worn copy and leaves the table entry alone. The stage must be 0 to 3, as it indexes
// the arrays directly; stage 3 gives the same values as Look's defaults.
Look worn(Look k, int stage) {
  constexpr float kDark[4] = {0.42f, 0.24f, 0.1f, 0.0f};
  constexpr float kGrey[4] = {0.45f, 0.15f, 0.05f, 0.0f};
  constexpr float kLights[4] = {0.15f, 0.55f, 0.85f, 1.0f};
  k.dark = kDark[stage];
  k.grey = kGrey[stage];
  k.lights = kLights[stage];
  return k;
}

// How many marks of each type one picture gets, with the bite radius in canvas units. Scratches
// peak at stage 2 with 7, then give way to cracks and bites as the craft nears its end.
struct Damage {
  int scratches, cracks, bites;
  float biteRadius;
};

// Indexed by damage stage: 0 nearly dead to 3 unhurt.
constexpr Damage kDamage[4] = {
    {2, 5, 3, 0.2f}, {3, 3, 2, 0.13f}, {7, 1, 2, 0.08f}, {0, 0, 0, 0.0f}};

// Walks outward from a point in steps of 0.02 while the field is negative, meaning inside, and
// returns the first point that is not. An edge 0.31 away is found after 16 steps, at 0.32. The
// walk gives up after 60 steps, or 1.2 units, and a start outside the shape is returned unchanged.
Point edgePoint(const Shape& sil, Point from, float angle) {
  Point step = Point::polar(angle, 0.02f);
  Point p = from;
  for (int i = 0; i < 60 && sil(p) < 0.0f; ++i) p = p + step;
  return p;
}

void scratch(Canvas& c, const Shape& sil, Point centre, Dice& dice, const Look& k) {
  Point e = edgePoint(sil, centre, dice.range(0.0f, 2 * kPi));
  // Between a quarter and four fifths of the way to the edge, which keeps scratches off both the
  // centre and the rim.
  Point at = centre + (e - centre) * dice.range(0.25f, 0.8f);
  Point half = Point::polar(dice.range(0.0f, 2 * kPi), dice.range(0.1f, 0.17f));
  Point lift{0.0f, c.px(1.3f)};
  c.fill(segment(at - half, at + half, c.px(1.8f)),
         withAlpha(darken(roleColor(Role::Body, k), 0.7f), 0.9f), Blend::Atop);
  // The same line shifted up by 1.3 pixels in a light tone gives the dark groove a lit lip.
  c.fill(segment(at - half + lift, at + half + lift, c.px(1.2f)),
         withAlpha(lighten(roleColor(Role::Body, k), 0.7f), 0.7f), Blend::Atop);
}

void crack(Canvas& c, const Shape& sil, Point centre, float angle, Dice& dice, bool embers) {
  Point e = edgePoint(sil, centre, angle);
  std::vector<Point> path{e};
  for (int i = 0; i < 4; ++i) {
    // Each of the four steps covers 15% of the way from edge to centre plus a random nudge of
    // 0.05. From an edge 0.5 away the crack therefore gets about 0.3 inward and stops short of the
    // centre.
    path.push_back(path.back() + (centre - e) * 0.15f +
                   Point::polar(dice.range(0, 2 * kPi), 0.05f));
  }
  Point fork = path[2];
  // The branch leaves the middle of the crack heading inward, bent 0.7 to 1.2 radians to a
  // randomly chosen side.
  Point side =
      Point::polar(angle + kPi + dice.range(0.7f, 1.2f) * (dice.unit() < 0.5f ? 1 : -1), 0.13f);
  std::vector<Point> branch{fork, fork + side, fork + side * 1.7f + Point::polar(angle, 0.04f)};
  Color dark = withAlpha(rgb(0x120810), 0.9f);
  c.fill(polyline(path, c.px(2.2f)), dark, Blend::Atop);
  c.fill(polyline(branch, c.px(1.5f)), dark, Blend::Atop);
  // Painted over the dark line but thinner, 0.9 against 2.2 pixels, so a dark border remains round
  // the glow.
  if (embers) c.fill(polyline(path, c.px(0.9f)), withAlpha(rgb(0xff9a30), 0.95f), Blend::Atop);
}

void bite(Canvas& c, const Shape& sil, Point centre, float angle, float r, Dice& dice) {
  Point e = edgePoint(sil, centre, angle);
  Shape hole = star(e, 6, r, r * 0.55f, dice.range(0.0f, kPi));
  // The cut must come before the stroke: Atop then marks just the hull left round the hole, which
  // gives a scorched rim and leaves the gap clear.
  c.fill(hole, Color{0, 0, 0, 1}, Blend::Erase);
  c.stroke(hole, c.px(3.0f), withAlpha(rgb(0x1a0c10), 0.75f), Blend::Atop);
}

void smoke(Canvas& c, Point centre, Dice& dice) {
  Point fire = centre + Point{dice.range(-0.2f, 0.2f), dice.range(-0.1f, 0.1f)};
  c.glow(circle(fire, 0.05f), 0.22f, withAlpha(rgb(0xff7a1a), 0.7f));
  c.fill(star(fire, 7, 0.11f, 0.05f), Fill::radial(fire, 0.11f, rgb(0xfff0a0), rgb(0xff6010)));
  // These puffs use no Atop, so they may drift past the hull. They lie between 0.1 and 0.62, in
  // the upper half of the picture.
  for (int i = 0; i < 4; ++i) {
    Point p{dice.range(-0.45f, 0.45f), dice.range(0.1f, 0.62f)};
    float r = dice.range(0.16f, 0.24f);
    Color grey{0.5f, 0.48f, 0.52f, 0.7f};
    c.fill(circle(p, r), Fill::radial(p, r, grey, withAlpha(grey, 0.0f)));
  }
}

void damage(Canvas& c, const Shape& sil, Point centre, int stage, int kind, const Look& k) {
  const Damage& d = kDamage[stage];
  // The seed makes a picture repeatable and differs for each kind and stage: kind 2 at stage 1
  // gives 42. The helpers share this one dice, so adding or moving a draw changes the marks that
  // come after it.
  Dice dice(uint32_t(kind * 17 + stage * 5 + 3));
  for (int i = 0; i < d.scratches; ++i) scratch(c, sil, centre, dice, k);
  float turn = dice.range(0.0f, 2 * kPi);
  // Cracks are spread evenly round the craft from a random turn. With a count of zero the loop
  // does not run, so the division by it is never reached.
  for (int i = 0; i < d.cracks; ++i) {
    crack(c, sil, centre, turn + float(i) * 2 * kPi / float(d.cracks), dice, stage == 0);
  }
  // Bites follow the cracks so that they cut through them, and start 0.9 radians further round.
  for (int i = 0; i < d.bites; ++i) {
    bite(c, sil, centre, turn + 0.9f + float(i) * 2 * kPi / float(d.bites), d.biteRadius, dice);
  }
  if (stage == 0) smoke(c, centre, dice);
}

void sparkle(Canvas& c, Point at, float r, const Color& color) {
  c.glow(circle(at, r * 0.2f), r, withAlpha(color, 0.6f));
  c.fill(star(at, 4, r, r * 0.22f), lighten(color, 0.7f));
}

void bonusEmblem(Canvas& c, Point at) {
  Shape s = star(at, 5, 0.22f, 0.095f);
  c.glow(s, 0.08f, withAlpha(rgb(0xfff2a0), 0.85f));
  c.fill(s, Fill::radial(at, 0.22f, Color{1, 1, 1, 1}, rgb(0xffc830)));
  c.stroke(s, c.px(1.4f), withAlpha(rgb(0xa05a00), 0.9f));
  // These two stay at fixed places near opposite corners, whatever centre the emblem is given.
  sparkle(c, {0.62f, 0.66f}, 0.12f, rgb(0xffe070));
  sparkle(c, {-0.66f, -0.5f}, 0.09f, rgb(0xffe070));
}

// Used both for sampling the shapes and for painting them, so the two work at the same resolution
// of 64 pixels per canvas unit.
Canvas enemyCanvas() {
  return Canvas(kEnemyPx, kEnemyPx, kEnemyPx * 0.5f);
}

platform::Image paintEntry(const Art& a, const Shape& sil, int kind, int entry) {
  Canvas c = enemyCanvas();
  bool bonus = entry == kEnemyBonusEntry;
  // worn() has tables for stages 0 to 3 alone, so the bonus entry, 4, must be told apart before it
  // is called.
  Look k = bonus ? kGold : worn(kLooks[size_t(kind)], entry);
  // Goes first so that the halo lies behind the craft.
  if (bonus) c.glow(sil, 0.11f, withAlpha(rgb(0xffd23a), 0.8f));
  underlay(c, sil, c.px(3.0f));
  paintArt(c, a, k);
  if (bonus) bonusEmblem(c, a.centre);
  // Must follow the underlay and the art, since bites erase whatever is already on the canvas.
  if (!bonus) damage(c, sil, a.centre, entry, kind, k);
  return c.image();
}

}  // namespace

std::vector<platform::SpritePtr> enemySheet(int enemyType) {
  // A type out of range falls back to the nearest kind, 9 to 6 and -1 to 0, which keeps the
  // unchecked table lookups valid. Sprite names use the clamped number too.
  int kind = std::clamp(enemyType, 0, kEnemyKinds - 1);
  using Pictures = std::vector<platform::Sprite::Picture>;
  // Every look of a kind shares its geometry, so the whole sheet is made at once, its distances
  // sampled once.
  auto sheet = std::make_shared<const platform::MadeOnce<Pictures>>([kind] {
    Art a = artFor(kind);
    Canvas sampler = enemyCanvas();
    // The 0.12 sits just above the 0.11 glows in paintLens and paintEntry; widening those glows
    // means raising it as well.
    for (Part& p : a.parts) p.shape = sampler.bake(p.shape, 0.12f, sampler.px(6.0f));
    // Built after the loop so that it is assembled from the sampled parts.
    Shape sil = sampler.bake(silhouetteOf(a), 0.12f);
    Pictures out;
    for (int entry = 0; entry < kEnemySheetSize; ++entry)
      out.push_back(std::make_shared<const platform::Image>(paintEntry(a, sil, kind, entry)));
    return out;
  });
  std::vector<platform::SpritePtr> out;
  for (int entry = 0; entry < kEnemySheetSize; ++entry) {
    std::string name = "enemy_" + std::to_string(kind) + "_" + std::to_string(entry);
    // Each sprite's function holds a share of the sheet, which keeps the common job alive after
    // this function returns. Whichever look is asked for first causes all five to be painted, and
    // the others then pick theirs by entry.
    out.push_back(platform::Sprite::later(name, kEnemyPixelsPerUnit,
                                          [sheet, entry] { return sheet->get()[size_t(entry)]; }));
  }
  return out;
}

}  // namespace nimbrel::content
