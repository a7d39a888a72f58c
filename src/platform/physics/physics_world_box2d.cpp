#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/time.h"

namespace nimbrel::platform {

std::unique_ptr<PhysicsWorld> makeBox2dBodyPhysicsWorld();

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Box2D welds points closer than this and cannot build a hull from fewer than three.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
// Twice the smallest triangle area that Box2D's centroid still divides by safely.
constexpr float kMinDoubleArea = 4.0f * b2_epsilon;

// What a collider's shapes were last built from, so they are rebuilt only when it changes.
struct ShapeSource {
  bool built = false;
  Collider::Shape kind = Collider::Shape::Circle;
  float radius = -1.0f;
  Vec2 size;
  Vec2 offset;
  Vec2 scale;
  std::vector<Vec2> points;

  bool matches(const Collider& c, Vec2 s) const {
    return built && kind == c.shape && radius == c.radius && size == c.size && offset == c.offset &&
           scale == s && (c.shape != Collider::Shape::Polygon || points == c.points);
  }
  void assign(const Collider& c, Vec2 s) {
    built = true;
    kind = c.shape;
    radius = c.radius;
    size = c.size;
    offset = c.offset;
    scale = s;
    if (c.shape == Collider::Shape::Polygon) points = c.points;
  }
};

// A collider's shapes in its object's frame (scale and offset applied, rotation not).
struct ShapeSet {
  Collider::Shape kind = Collider::Shape::Circle;
  b2CircleShape circle;
  std::vector<b2PolygonShape> polygons;
  int count = 0;  // 0: nothing to test (an empty or degenerate shape)

  const b2Shape* at(int i) const {
    return kind == Collider::Shape::Circle ? static_cast<const b2Shape*>(&circle) : &polygons[i];
  }
};

b2Vec2 toBody(Vec2 p, Vec2 offset, Vec2 scale) {
  return {(p.x + offset.x) * scale.x, (p.y + offset.y) * scale.y};
}

// Builds a convex hull with Box2D's own welding, refusing what it would turn into a unit box.
bool setHull(b2PolygonShape& shape, const b2Vec2* points, int n) {
  b2Vec2 kept[b2_maxPolygonVertices];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    bool unique = true;
    for (int j = 0; j < k && unique; ++j)
      unique = b2DistanceSquared(points[i], kept[j]) >= kWeldDistance * kWeldDistance;
    if (unique) kept[k++] = points[i];
  }
  if (k < 3) return false;
  float doubleArea = 0.0f;
  for (int j = 2; j < k; ++j)
    for (int i = 1; i < j; ++i)
      doubleArea = std::max(doubleArea, std::fabs(b2Cross(kept[i] - kept[0], kept[j] - kept[0])));
  if (doubleArea <= kMinDoubleArea) return false;
  shape.Set(kept, k);
  // No skin: triggers touch at their drawn outline.
  shape.m_radius = 0.0f;
  return true;
}

void buildCircle(const Collider& c, Vec2 scale, ShapeSet& s) {
  s.circle.m_radius = c.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  s.circle.m_p = toBody({}, c.offset, scale);
  s.count = s.circle.m_radius >= 0.0f ? 1 : 0;
}

void buildBox(const Collider& c, Vec2 scale, ShapeSet& s) {
  float hx = std::fabs(c.size.x * scale.x) * 0.5f;
  float hy = std::fabs(c.size.y * scale.y) * 0.5f;
  s.polygons.resize(1);
  s.count = 0;
  if (!(hx > 0.0f && hy > 0.0f)) return;
  s.polygons[0].SetAsBox(hx, hy, toBody({}, c.offset, scale), 0.0f);
  s.polygons[0].m_radius = 0.0f;
  s.count = 1;
}

// More points than Box2D allows in one polygon become a fan of pieces sharing point 0, which
// holds for a convex outline given in order.
void buildPolygon(const Collider& c, Vec2 scale, ShapeSet& s, std::vector<b2Vec2>& scratch) {
  scratch.clear();
  for (const Vec2& p : c.points) scratch.push_back(toBody(p, c.offset, scale));
  const int n = int(scratch.size());
  s.count = 0;
  if (n <= b2_maxPolygonVertices) {
    s.polygons.resize(1);
    if (setHull(s.polygons[0], scratch.data(), n)) s.count = 1;
    return;
  }
  constexpr int kStride = b2_maxPolygonVertices - 2;
  s.polygons.resize(size_t((n - 2 + kStride - 1) / kStride));
  b2Vec2 piece[b2_maxPolygonVertices];
  for (int first = 1; first < n - 1; first += kStride) {
    int m = std::min(kStride + 1, n - first);
    piece[0] = scratch[0];
    std::copy_n(scratch.begin() + first, m, piece + 1);
    if (setHull(s.polygons[size_t(s.count)], piece, m + 1)) ++s.count;
  }
}

void buildShapes(const Collider& c, Vec2 scale, ShapeSet& s, std::vector<b2Vec2>& scratch) {
  s.kind = c.shape;
  switch (c.shape) {
    case Collider::Shape::Circle:
      buildCircle(c, scale, s);
      break;
    case Collider::Shape::Box:
      buildBox(c, scale, s);
      break;
    case Collider::Shape::Polygon:
      buildPolygon(c, scale, s, scratch);
      break;
  }
}

// One collider while it takes part: what it was built from, its shapes, place and filter.
struct Body {
  Collider* collider = nullptr;  // valid while serial != 0: colliders remove themselves
  uint32_t serial = 0;           // 0: a free slot; a new one each time a collider is added
  uint16_t category = 0;
  uint16_t mask = 0;
  bool active = false;
  ShapeSource source;
  ShapeSet shapes;
  b2Transform xf;
  float angle = 0.0f;  // radians, as xf holds it
  b2AABB aabb;
  int32_t treeProxy = -1;     // the tree world's proxy
  int32_t group = -1;         // and the tree it is in
  b2Body* body = nullptr;     // the body world's body
  bool fixturesStale = true;  // the body world's fixtures no longer match the shapes
  uint16_t fixtureCategory = 0;
  uint16_t fixtureMask = 0;

  bool takesPart() const { return serial != 0 && active && shapes.count > 0; }
};

// Reads the collider's transform, filter and shapes anew; true when the shapes were rebuilt.
bool readCollider(Body& b, std::vector<b2Vec2>& scratch) {
  const Collider& c = *b.collider;
  const GameObject& o = c.gameObject();
  Vec3 p = o.position();
  Vec3 s = o.lossyScale();
  b.angle = o.rotation() * kDegToRad;
  b.xf.Set({p.x, p.y}, b.angle);
  b.category = c.category;
  b.mask = c.mask;
  b.active = c.isActiveAndEnabled();
  Vec2 scale{s.x, s.y};
  if (b.source.matches(c, scale)) return false;
  b.source.assign(c, scale);
  buildShapes(c, scale, b.shapes, scratch);
  return true;
}

b2AABB boundsOf(const Body& b) {
  b2AABB box;
  b.shapes.at(0)->ComputeAABB(&box, b.xf, 0);
  for (int i = 1; i < b.shapes.count; ++i) {
    b2AABB piece;
    b.shapes.at(i)->ComputeAABB(&piece, b.xf, 0);
    box.Combine(piece);
  }
  return box;
}

bool shapesOverlap(const Body& a, const Body& b) {
  for (int i = 0; i < a.shapes.count; ++i)
    for (int j = 0; j < b.shapes.count; ++j)
      if (b2TestOverlap(a.shapes.at(i), 0, b.shapes.at(j), 0, a.xf, b.xf)) return true;
  return false;
}

bool overlapsProbe(const Body& b, const b2CircleShape& probe) {
  b2Transform identity;
  identity.SetIdentity();
  for (int i = 0; i < b.shapes.count; ++i)
    if (b2TestOverlap(&probe, 0, b.shapes.at(i), 0, identity, b.xf)) return true;
  return false;
}

struct Pair {
  uint64_t key = 0;  // lower serial in the high half
  int32_t a = -1;    // the body with the lower serial
  int32_t b = -1;
  int32_t touches = 0;  // the body world's touching fixture pairs
};

// The slots of the colliders and the first-touch bookkeeping that both worlds share.
class Box2dWorldBase : public PhysicsWorld {
 public:
  void add(Collider& c) override {
    if (find(c)) return;
    int32_t index;
    if (free_.empty()) {
      index = int32_t(bodies_.size());
      bodies_.emplace_back();
    } else {
      index = free_.back();
      free_.pop_back();
    }
    Body& b = bodies_[size_t(index)];
    b.collider = &c;
    b.serial = nextSerial_++;
    if (nextSerial_ == 0) nextSerial_ = 1;
    b.source.built = false;  // the slot may have held another collider
    b.active = false;
    c.proxy = index;
    attach(index);
  }

  void remove(Collider& c) override {
    Body* b = find(c);
    if (!b) return;
    const int32_t index = c.proxy;
    detach(index);
    b->collider = nullptr;
    b->serial = 0;
    c.proxy = -1;
    free_.push_back(index);
  }

 protected:
  virtual void attach(int32_t index) = 0;
  virtual void detach(int32_t index) = 0;

  Body* find(Collider& c) {
    if (c.proxy < 0 || size_t(c.proxy) >= bodies_.size()) return nullptr;
    Body& b = bodies_[size_t(c.proxy)];
    return b.serial != 0 && b.collider == &c ? &b : nullptr;
  }

  Pair makePair(int32_t i, int32_t j) const {
    uint32_t si = bodies_[size_t(i)].serial;
    uint32_t sj = bodies_[size_t(j)].serial;
    if (sj < si) {
      std::swap(i, j);
      std::swap(si, sj);
    }
    return {(uint64_t(si) << 32) | sj, i, j, 0};
  }

  /// Reports current (any order) against the pairs of the previous step, then keeps them.
  void report(std::vector<Pair>& current, std::vector<ContactEvent>& out) {
    std::sort(current.begin(), current.end(),
              [](const Pair& x, const Pair& y) { return x.key < y.key; });
    size_t j = 0;
    for (const Pair& p : current) {
      while (j < previous_.size() && previous_[j] < p.key) ++j;
      bool lasting = j < previous_.size() && previous_[j] == p.key;
      out.push_back({bodies_[size_t(p.a)].collider, bodies_[size_t(p.b)].collider, !lasting});
    }
    previous_.clear();
    for (const Pair& p : current) previous_.push_back(p.key);
  }

  std::vector<Body> bodies_;
  std::vector<b2Vec2> scratch_;

 private:
  std::vector<int32_t> free_;
  std::vector<uint64_t> previous_;  // keys of the pairs reported by the last step, sorted
  uint32_t nextSerial_ = 1;
};

void* asUserData(int32_t index) {
  return reinterpret_cast<void*>(uintptr_t(index));
}
int32_t fromUserData(void* data) {
  return int32_t(reinterpret_cast<uintptr_t>(data));
}

// Box2D's broadphase tree and exact overlap test, without a b2World. Colliders are grouped in
// one tree per category value, so a collider looks only among those its mask can touch.
class TreePhysicsWorld final : public Box2dWorldBase {
 public:
  void step(std::vector<ContactEvent>& out) override {
    for (size_t i = 0; i < bodies_.size(); ++i)
      if (bodies_[i].serial != 0) sync(int32_t(i));
    current_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i)
      if (bodies_[i].takesPart()) findPairs(int32_t(i));
    report(current_, out);
  }

  void queryCircle(Vec2 center, float radius, uint16_t mask, std::vector<Collider*>& out) override {
    out.clear();
    ProbeQuery q{this, nullptr, {}, {}, &out};
    q.probe.m_p = {center.x, center.y};
    q.probe.m_radius = radius;
    q.box.lowerBound = {center.x - radius, center.y - radius};
    q.box.upperBound = {center.x + radius, center.y + radius};
    for (auto& g : groups_) {
      if ((g->category & mask) == 0) continue;
      q.group = g.get();
      g->tree.Query(&q, q.box);
    }
  }

 private:
  struct Group {
    explicit Group(uint16_t c) : category(c) {}
    uint16_t category;
    b2DynamicTree tree;
  };
  struct PairQuery {
    TreePhysicsWorld* world;
    const Group* group;
    int32_t self;
    bool sameGroup;
    bool QueryCallback(int32_t proxy) {
      world->consider(self, fromUserData(group->tree.GetUserData(proxy)), sameGroup);
      return true;
    }
  };
  struct ProbeQuery {
    TreePhysicsWorld* world;
    const Group* group;
    b2CircleShape probe;
    b2AABB box;
    std::vector<Collider*>* out;
    bool QueryCallback(int32_t proxy) {
      const Body& b = world->bodies_[size_t(fromUserData(group->tree.GetUserData(proxy)))];
      // The tree holds fattened boxes: the tight one rules most candidates out cheaply.
      if (b2TestOverlap(b.aabb, box) && b.collider->isActiveAndEnabled() && overlapsProbe(b, probe))
        out->push_back(b.collider);
      return true;
    }
  };

  void attach(int32_t) override {}
  void detach(int32_t index) override { dropProxy(bodies_[size_t(index)]); }

  void dropProxy(Body& b) {
    if (b.treeProxy >= 0) groups_[size_t(b.group)]->tree.DestroyProxy(b.treeProxy);
    b.treeProxy = -1;
    b.group = -1;
  }

  int32_t groupOf(uint16_t category) {
    for (size_t g = 0; g < groups_.size(); ++g)
      if (groups_[g]->category == category) return int32_t(g);
    groups_.push_back(std::make_unique<Group>(category));
    return int32_t(groups_.size() - 1);
  }

  void sync(int32_t index) {
    Body& b = bodies_[size_t(index)];
    readCollider(b, scratch_);
    if (!b.takesPart() || (b.group >= 0 && groups_[size_t(b.group)]->category != b.category))
      dropProxy(b);
    if (!b.takesPart()) return;
    b2Vec2 oldCenter = b.aabb.GetCenter();
    b.aabb = boundsOf(b);
    if (b.treeProxy < 0) {
      b.group = groupOf(b.category);
      b.treeProxy = groups_[size_t(b.group)]->tree.CreateProxy(b.aabb, asUserData(index));
    } else {
      groups_[size_t(b.group)]->tree.MoveProxy(b.treeProxy, b.aabb, b.aabb.GetCenter() - oldCenter);
    }
  }

  // A pair is looked for from the side of the lower category, and within one category from the
  // lower slot, so that each is found once.
  void findPairs(int32_t i) {
    const Body& a = bodies_[size_t(i)];
    for (auto& g : groups_) {
      if ((g->category & a.mask) == 0 || g->category < a.category) continue;
      PairQuery q{this, g.get(), i, g->category == a.category};
      g->tree.Query(&q, a.aabb);
    }
  }

  void consider(int32_t i, int32_t j, bool sameGroup) {
    if (sameGroup && j <= i) return;
    const Body& a = bodies_[size_t(i)];
    const Body& b = bodies_[size_t(j)];
    if ((b.mask & a.category) == 0 || !b2TestOverlap(a.aabb, b.aabb) || !shapesOverlap(a, b))
      return;
    current_.push_back(makePair(i, j));
  }

  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<Pair> current_;
};

// A b2World of gravity-free dynamic bodies with sensor fixtures, placed every step; Box2D pairs
// no two kinematic bodies, so the bodies must be dynamic.
class BodyPhysicsWorld final : public Box2dWorldBase, public b2ContactListener {
 public:
  BodyPhysicsWorld() : world_(b2Vec2(0.0f, 0.0f)) {
    world_.SetContactListener(this);
    world_.SetContinuousPhysics(false);
    world_.SetAllowSleeping(false);
  }

  void step(std::vector<ContactEvent>& out) override {
    for (size_t i = 0; i < bodies_.size(); ++i)
      if (bodies_[i].serial != 0) sync(int32_t(i));
    world_.Step(Time::fixedDeltaTime(), 1, 1);
    current_ = touching_;
    report(current_, out);
  }

  void queryCircle(Vec2 center, float radius, uint16_t mask, std::vector<Collider*>& out) override {
    out.clear();
    ProbeQuery q(this, mask, &out);
    q.probe.m_p = {center.x, center.y};
    q.probe.m_radius = radius;
    b2AABB box;
    box.lowerBound = {center.x - radius, center.y - radius};
    box.upperBound = {center.x + radius, center.y + radius};
    world_.QueryAABB(&q, box);
  }

  void BeginContact(b2Contact* contact) override {
    Pair p = pairOf(contact);
    auto it = lowerBound(p.key);
    if (it == touching_.end() || it->key != p.key) it = touching_.insert(it, p);
    ++it->touches;
  }

  void EndContact(b2Contact* contact) override {
    auto it = lowerBound(pairOf(contact).key);
    if (it != touching_.end() && --it->touches == 0) touching_.erase(it);
  }

 private:
  struct ProbeQuery final : b2QueryCallback {
    ProbeQuery(BodyPhysicsWorld* w, uint16_t m, std::vector<Collider*>* o)
        : world(w), mask(m), out(o) {}
    bool ReportFixture(b2Fixture* f) override {
      const Body& b = world->bodies_[f->GetUserData().pointer];
      if ((b.category & mask) == 0 || !b.collider->isActiveAndEnabled()) return true;
      b2Transform identity;
      identity.SetIdentity();
      if (!b2TestOverlap(&probe, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform()))
        return true;
      if (std::find(out->begin(), out->end(), b.collider) == out->end()) out->push_back(b.collider);
      return true;
    }
    BodyPhysicsWorld* world;
    b2CircleShape probe;
    uint16_t mask;
    std::vector<Collider*>* out;
  };

  void attach(int32_t index) override {
    Body& b = bodies_[size_t(index)];
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.gravityScale = 0.0f;
    def.allowSleep = false;
    def.userData.pointer = uintptr_t(index);
    b.body = world_.CreateBody(&def);
    b.fixturesStale = true;
  }

  // Destroying the body ends its contacts through EndContact.
  void detach(int32_t index) override {
    Body& b = bodies_[size_t(index)];
    world_.DestroyBody(b.body);
    b.body = nullptr;
  }

  void sync(int32_t index) {
    Body& b = bodies_[size_t(index)];
    if (readCollider(b, scratch_)) b.fixturesStale = true;
    bool wanted = b.takesPart();
    if (b.fixturesStale || (b.body->GetFixtureList() != nullptr) != wanted)
      rebuildFixtures(b, index, wanted);
    else if (b.category != b.fixtureCategory || b.mask != b.fixtureMask)
      refilter(b);
    b.body->SetTransform(b.xf.p, b.angle);
  }

  void rebuildFixtures(Body& b, int32_t index, bool wanted) {
    while (b2Fixture* f = b.body->GetFixtureList()) b.body->DestroyFixture(f);
    b.fixturesStale = false;
    if (!wanted) return;
    for (int i = 0; i < b.shapes.count; ++i) {
      b2FixtureDef def;
      def.shape = b.shapes.at(i);
      def.isSensor = true;
      def.filter.categoryBits = b.category;
      def.filter.maskBits = b.mask;
      def.userData.pointer = uintptr_t(index);
      b.body->CreateFixture(&def);
    }
    b.fixtureCategory = b.category;
    b.fixtureMask = b.mask;
  }

  void refilter(Body& b) {
    b2Filter filter;
    filter.categoryBits = b.category;
    filter.maskBits = b.mask;
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
    b.fixtureCategory = b.category;
    b.fixtureMask = b.mask;
  }

  Pair pairOf(b2Contact* c) const {
    return makePair(int32_t(c->GetFixtureA()->GetUserData().pointer),
                    int32_t(c->GetFixtureB()->GetUserData().pointer));
  }

  std::vector<Pair>::iterator lowerBound(uint64_t key) {
    return std::lower_bound(touching_.begin(), touching_.end(), key,
                            [](const Pair& p, uint64_t k) { return p.key < k; });
  }

  std::vector<Pair> touching_;  // sorted by key
  std::vector<Pair> current_;
  b2World world_;  // last: destroyed first, while the lists above still exist
};

}  // namespace

std::unique_ptr<PhysicsWorld> makeBox2dPhysicsWorld() {
  return std::make_unique<TreePhysicsWorld>();
}

/// The same trigger world on a b2World of bodies; kept to measure against the default.
std::unique_ptr<PhysicsWorld> makeBox2dBodyPhysicsWorld() {
  return std::make_unique<BodyPhysicsWorld>();
}

}  // namespace nimbrel::platform
