/*
 * Runs one set of collision tests against two PhysicsWorld implementations, which have to behave
 * alike down to the order of callbacks. Each test puts objects with a Collider into a Scene,
 * advances it by frames and compares what the Contacts components logged. A pair that touches
 * gives both sides one enter, then one stay for each further step, and nothing once it is apart.
 * Most distances lie close to the limit of touching, so changing a size or position in a test can
 * turn its result round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/scene.h"

namespace nimbrel::platform {

// The b2World variant, kept beside the default so that both answer the same tests.
std::unique_ptr<PhysicsWorld> makeBox2dBodyPhysicsWorld();

namespace {

// The maker is kept instead of a world because several tests build a scene for each case, and each
// scene takes over a world of its own.
struct Variant {
  const char* name;
  std::unique_ptr<PhysicsWorld> (*make)();
};
// GoogleTest finds this through the namespace of Variant and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Variant& v, std::ostream* os) {
  *os << v.name;
}

// Logs the trigger callbacks of its object as "enter other/tag" or "stay other/tag".
class Contacts : public Component {
 public:
  void onTriggerEnter(GameObject& other) override { log.push_back("enter " + id(other)); }
  void onTriggerStay(GameObject& other) override { log.push_back("stay " + id(other)); }
  std::vector<std::string> log;

 private:
  static std::string id(const GameObject& o) { return o.name() + "/" + o.tag(); }
};

// Deactivates its own object on the first touch it sees.
class LeaveOnTouch : public Component {
 public:
  void onTriggerEnter(GameObject&) override { gameObject().setActive(false); }
};

// Moves its object in its first physics-step callback.
class MoveOnFirstStep : public Component {
 public:
  Vec3 to;
  bool moved = false;
  void fixedUpdate() override {
    // The move happens inside the step, so the object has its new place before the same step looks
    // for contacts.
    if (!moved) gameObject().setPosition(to);
    moved = true;
  }
};

// Describes a collider together with the transform of its object. Only the fields that fit the
// kind count: radius for a circle, size for a box, points for a polygon.
struct Shape {
  Collider::Shape kind = Collider::Shape::Circle;
  float radius = 0.5f;
  Vec2 size{1.0f, 1.0f};
  std::vector<Vec2> points;
  Vec3 position;
  float rotation = 0.0f;
  Vec3 scale{1.0f, 1.0f, 1.0f};
  Vec2 offset;
};

Shape circle(float r, Vec3 at) {
  Shape s;
  s.radius = r;
  s.position = at;
  return s;
}
Shape box(Vec2 size, Vec3 at, float rotation = 0.0f) {
  Shape s;
  s.kind = Collider::Shape::Box;
  s.size = size;
  s.position = at;
  s.rotation = rotation;
  return s;
}
Shape polygon(std::vector<Vec2> points) {
  Shape s;
  s.kind = Collider::Shape::Polygon;
  s.points = std::move(points);
  return s;
}
Shape scaled(Shape s, Vec3 scale) {
  s.scale = scale;
  return s;
}

// The points run counterclockwise from (r, 0). With n = 12 the tenth one lies at 270 degrees, so
// at (0, -r), which the outline test relies on.
std::vector<Vec2> regularPolygon(int n, float r) {
  std::vector<Vec2> pts;
  for (int i = 0; i < n; ++i) {
    float a = float(i) * 6.2831853f / float(n);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

class PhysicsTest : public ::testing::TestWithParam<Variant> {
 protected:
  // The world is set before any object exists, so every collider of a test meets the variant under
  // test.
  PhysicsTest() : scene(Services{}) { scene.setPhysics(GetParam().make()); }

  // Takes the scene as an argument for the tests that build one per case or need a parent. The
  // position, rotation and scale of the shape are local to that parent.
  static GameObject* spawn(Scene& s, const std::string& name, const Shape& shape,
                           GameObject* parent = nullptr) {
    GameObject* o = s.createObject(name, parent);
    o->setTag("t-" + name);
    o->setLocalPosition(shape.position);
    o->setLocalRotation(shape.rotation);
    o->setLocalScale(shape.scale);
    // The shape is set after the collider was added, as the factories do.
    auto* c = o->addComponent<Collider>();
    c->shape = shape.kind;
    c->radius = shape.radius;
    c->size = shape.size;
    c->points = shape.points;
    c->offset = shape.offset;
    return o;
  }
  GameObject* spawn(const std::string& name, const Shape& shape) {
    return spawn(scene, name, shape);
  }
  Contacts* watch(GameObject* o) { return o->addComponent<Contacts>(); }
  // One frame of exactly one physics step.
  void step(int n = 1) {
    // 0.02 seconds is the length of one physics step. A longer or shorter frame could run two
    // steps or none, and the logs count steps.
    for (int i = 0; i < n; ++i) scene.frame(0.02f);
  }

  Scene scene;
};

using Log = std::vector<std::string>;

TEST_P(PhysicsTest, FirstTouchOnceThenLastingContactEveryStep) {
  Contacts* a = watch(spawn("a", circle(0.5f, {})));
  Contacts* b = watch(spawn("b", circle(0.5f, {0.8f, 0.0f, 0.0f})));
  step(3);
  EXPECT_EQ(a->log, (Log{"enter b/t-b", "stay b/t-b", "stay b/t-b"}));
  EXPECT_EQ(b->log, (Log{"enter a/t-a", "stay a/t-a", "stay a/t-a"}));

  // Parting is silent, so the logs keep their three entries. When b comes back the contact is a
  // new one and starts with enter again.
  b->gameObject().setPosition({3.0f, 0.0f, 0.0f});
  step(2);
  EXPECT_EQ(a->log.size(), 3u) << "apart: no callbacks";
  b->gameObject().setPosition({0.5f, 0.0f, 0.0f});
  step(2);
  EXPECT_EQ(a->log, (Log{"enter b/t-b", "stay b/t-b", "stay b/t-b", "enter b/t-b", "stay b/t-b"}));
}

TEST_P(PhysicsTest, EveryPairOnceAStepAcrossPolygonPieces) {
  // Twelve points are more than one Box2D polygon holds: the collider is several pieces, and
  // the big circle touches all of them.
  Shape ring = polygon(regularPolygon(12, 1.0f));
  Contacts* p = watch(spawn("p", ring));
  Contacts* c = watch(spawn("c", circle(2.0f, {0.5f, 0.0f, 0.0f})));
  Contacts* d = watch(spawn("d", circle(0.2f, {0.0f, 0.5f, 0.0f})));
  step(2);
  // One entry for each pair and step, however many pieces touch. The others appear in the order in
  // which they were created, c before d, and all enters of the first step come before the stays of
  // the second. The circle d lies wholly inside the ring, so overlap counts without the outlines
  // crossing.
  EXPECT_EQ(p->log, (Log{"enter c/t-c", "enter d/t-d", "stay c/t-c", "stay d/t-d"}));
  EXPECT_EQ(c->log, (Log{"enter p/t-p", "enter d/t-d", "stay p/t-p", "stay d/t-d"}));
  EXPECT_EQ(d->log, (Log{"enter p/t-p", "enter c/t-c", "stay p/t-p", "stay c/t-c"}));
}

// One way to take an object out of the physics and the matching way to put it back. Both functions
// get the object and its parent, so that one signature serves all rows.
struct Removal {
  const char* name;
  void (*take)(GameObject& o, GameObject& parent);
  void (*give)(GameObject& o, GameObject& parent);
};

TEST_P(PhysicsTest, InactiveObjectsAndDisabledCollidersTakeNoPart) {
  const Removal removals[] = {
      {"object inactive", [](GameObject& o, GameObject&) { o.setActive(false); },
       [](GameObject& o, GameObject&) { o.setActive(true); }},
      {"parent inactive", [](GameObject&, GameObject& p) { p.setActive(false); },
       [](GameObject&, GameObject& p) { p.setActive(true); }},
      {"collider disabled",
       [](GameObject& o, GameObject&) { o.getComponent<Collider>()->setEnabled(false); },
       [](GameObject& o, GameObject&) { o.getComponent<Collider>()->setEnabled(true); }},
  };
  for (const Removal& r : removals) {
    SCOPED_TRACE(r.name);
    Scene s(Services{});
    s.setPhysics(GetParam().make());
    GameObject* parent = s.createObject("parent");
    GameObject* a = spawn(s, "a", circle(0.5f, {}), parent);
    GameObject* b = spawn(s, "b", circle(0.5f, {0.5f, 0.0f, 0.0f}));
    auto* la = a->addComponent<Contacts>();
    auto* lb = b->addComponent<Contacts>();
    r.take(*a, *parent);
    for (int i = 0; i < 2; ++i) s.frame(0.02f);
    EXPECT_TRUE(la->log.empty());
    EXPECT_TRUE(lb->log.empty());

    r.give(*a, *parent);
    s.frame(0.02f);
    s.frame(0.02f);
    // The world has to notice the return by itself: the first step after it gives enter and the
    // second stay.
    EXPECT_EQ(lb->log, (Log{"enter a/t-a", "stay a/t-a"}));
    // Taken out and back between two steps: the pair starts again.
    r.take(*a, *parent);
    r.give(*a, *parent);
    s.frame(0.02f);
    // No step ran while a was out, so comparing the state at two steps would show no change and
    // log a stay. The interruption itself has to end the contact.
    EXPECT_EQ(lb->log, (Log{"enter a/t-a", "stay a/t-a", "enter a/t-a"}));
  }
}

// b and c are 1.2 apart with radii of 0.5, so they never touch each other and could only log a. As
// a was created first, it is called first in both pairs, and its leaving must also silence b, c
// and the components behind LeaveOnTouch.
TEST_P(PhysicsTest, DeactivatingOnFirstTouchEndsThatObjectsPartInTheStep) {
  GameObject* a = spawn("a", circle(0.5f, {}));
  a->addComponent<LeaveOnTouch>();
  Contacts* la = watch(a);  // after the one that leaves: never called
  Contacts* b = watch(spawn("b", circle(0.5f, {0.6f, 0.0f, 0.0f})));
  Contacts* c = watch(spawn("c", circle(0.5f, {-0.6f, 0.0f, 0.0f})));
  step(3);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(la->log.empty());
  EXPECT_TRUE(b->log.empty()) << "the other side of a pair whose first side left";
  EXPECT_TRUE(c->log.empty());
}

// A pair touches only if each side's category is in the other's mask. For 1/2 x 2/4 the second
// category passes, 2 & 2, but the first does not, 1 & 4 = 0, so there is no contact. The circles
// overlap in every row, so the bits alone decide.
TEST_P(PhysicsTest, MasksDecideWhichPairsTouch) {
  struct Case {
    uint16_t catA, maskA, catB, maskB;
    bool touch;
  };
  const Case cases[] = {
      {1, 0xffff, 1, 0xffff, true}, {1, 2, 2, 1, true},       {1, 2, 2, 4, false},
      {1, 4, 2, 1, false},          {4, 0, 4, 0xffff, false}, {2, 0x6, 4, 0x2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.catA << "/" << k.maskA << " x " << k.catB << "/" << k.maskB);
    Scene s(Services{});
    s.setPhysics(GetParam().make());
    GameObject* a = spawn(s, "a", circle(0.5f, {}));
    GameObject* b = spawn(s, "b", circle(0.5f, {0.3f, 0.0f, 0.0f}));
    a->getComponent<Collider>()->category = k.catA;
    a->getComponent<Collider>()->mask = k.maskA;
    b->getComponent<Collider>()->category = k.catB;
    b->getComponent<Collider>()->mask = k.maskB;
    auto* log = a->addComponent<Contacts>();
    s.frame(0.02f);
    EXPECT_EQ(log->log.size(), k.touch ? 1u : 0u);
  }
}

TEST_P(PhysicsTest, ShapePairsTouchAtTheirOutlines) {
  struct Case {
    const char* name;
    Shape a;
    Shape b;
    bool touch;
  };
  const std::vector<Vec2> triangle{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  // The radius becomes 0.25 * 2 = 0.5. The offset (1, 0) is first scaled to (2, 0) and then turned
  // by 90 degrees to (0, 2), so a circle of 0.5 at (0, 2.99) touches and one at (2, 0) does not.
  Shape turnedOffsetCircle = scaled(circle(0.25f, {}), {2.0f, 2.0f, 1.0f});
  turnedOffsetCircle.offset = {1.0f, 0.0f};
  turnedOffsetCircle.rotation = 90.0f;
  // The rows come mostly in pairs just inside and just outside a limit. From the box corner (0.5,
  // 0.5) to (0.85, 0.85) it is 0.495, within the radius of 0.5, and to (0.86, 0.86) it is 0.509.
  // From the triangle's long side to (0.57, 0.57) it is 0.099, within 0.1, and to (0.58, 0.58) it
  // is 0.113. The turned box reaches 0.707 along x, so with 0.5 more it still meets a circle at
  // 1.2.
  const Case cases[] = {
      {"circles at the sum of radii", circle(0.5f, {}), circle(0.5f, {1.0f, 0.0f, 0.0f}), true},
      {"circles just apart", circle(0.5f, {}), circle(0.5f, {1.002f, 0.0f, 0.0f}), false},
      {"circle on a box face", box({1, 1}, {}), circle(0.5f, {1.0f, 0.3f, 0.0f}), true},
      {"circle just off a box face", box({1, 1}, {}), circle(0.5f, {1.003f, 0.3f, 0.0f}), false},
      {"circle inside a box corner's reach", box({1, 1}, {}), circle(0.5f, {0.85f, 0.85f, 0}),
       true},
      {"circle in a box's bounds but off its corner", box({1, 1}, {}),
       circle(0.5f, {0.86f, 0.86f, 0}), false},
      {"boxes face to face", box({1, 1}, {}), box({1, 1}, {1.0f, 0.5f, 0.0f}), true},
      {"boxes just apart", box({1, 1}, {}), box({1, 1}, {1.003f, 0.5f, 0.0f}), false},
      {"a turned box reaches its corner", box({1, 1}, {}, 45.0f), circle(0.5f, {1.2f, 0, 0}), true},
      {"the same box unturned", box({1, 1}, {}), circle(0.5f, {1.2f, 0, 0}), false},
      {"a box scaled wide", scaled(box({1, 1}, {}), {2, 1, 1}), circle(0.5f, {1.49f, 0, 0}), true},
      {"beyond the scaled box", scaled(box({1, 1}, {}), {2, 1, 1}), circle(0.5f, {1.51f, 0, 0}),
       false},
      {"a circle takes the larger scale", scaled(circle(0.5f, {}), {1, 3, 1}),
       circle(0.5f, {1.99f, 0, 0}), true},
      {"beyond the scaled circle", scaled(circle(0.5f, {}), {1, 3, 1}), circle(0.5f, {2.01f, 0, 0}),
       false},
      {"an offset scales and turns with its object", turnedOffsetCircle,
       circle(0.5f, {0.0f, 2.99f, 0}), true},
      {"the offset's unturned place is empty", turnedOffsetCircle, circle(0.5f, {2.0f, 0, 0}),
       false},
      {"circle at a triangle's long side", polygon(triangle), circle(0.1f, {0.57f, 0.57f, 0}),
       true},
      {"circle just off the long side", polygon(triangle), circle(0.1f, {0.58f, 0.58f, 0}), false},
      {"a mirrored triangle", scaled(polygon(triangle), {-1, 1, 1}),
       circle(0.1f, {-0.57f, 0.57f, 0}), true},
      {"the mirrored triangle's old side", scaled(polygon(triangle), {-1, 1, 1}),
       circle(0.1f, {0.57f, 0.57f, 0}), false},
      {"a vertex in the last piece of a 12-gon", polygon(regularPolygon(12, 1.0f)),
       circle(0.1f, {0.0f, -1.09f, 0}), true},
      {"just beyond that vertex", polygon(regularPolygon(12, 1.0f)),
       circle(0.1f, {0.0f, -1.11f, 0}), false},
      {"collinear points make no polygon", polygon({{0, 0}, {1, 0}, {2, 0}}),
       circle(0.5f, {1.0f, 0, 0}), false},
      {"an empty box", box({0, 1}, {}), circle(0.5f, {0.0f, 0, 0}), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scene s(Services{});
    s.setPhysics(GetParam().make());
    GameObject* a = spawn(s, "a", k.a);
    spawn(s, "b", k.b);
    auto* log = a->addComponent<Contacts>();
    s.frame(0.02f);
    // One step can log one enter at most, so the size of the log is the answer to whether the pair
    // touched.
    EXPECT_EQ(log->log.size(), k.touch ? 1u : 0u);
  }
}

TEST_P(PhysicsTest, ShapesFollowTheirParentsTransform) {
  GameObject* parent = scene.createObject("parent");
  parent->setLocalPosition({10.0f, 0.0f, 0.0f});
  parent->setLocalRotation(90.0f);
  parent->setLocalScale({2.0f, 2.0f, 1.0f});
  // Local (1, 0) under the parent is world (10, 2); the box is 2 x 1 in the world, turned.
  GameObject* child = spawn(scene, "a", box({1.0f, 0.5f}, {1.0f, 0.0f, 0.0f}), parent);
  Contacts* log = watch(child);
  // The turned box reaches 1 from its centre along world y, and 1.05 is within 1 + 0.1.
  GameObject* probe = spawn("b", circle(0.1f, {10.0f, 2.0f + 1.05f, 0.0f}));
  step();
  EXPECT_EQ(log->log.size(), 1u) << "the long side runs along world y";
  // Along world x it reaches only 0.5, so 0.65 is beyond 0.5 + 0.1. Without the turn it would
  // reach 1 here and the log would grow by a stay.
  probe->setPosition({10.0f + 0.65f, 2.0f, 0.0f});
  step();
  EXPECT_EQ(log->log.size(), 1u) << "the short side along world x";
}

TEST_P(PhysicsTest, AColliderIsTestedWhereItsObjectIsInThatStep) {
  Contacts* a = watch(spawn("a", circle(0.5f, {})));
  GameObject* b = spawn("b", circle(0.5f, {5.0f, 0.0f, 0.0f}));
  // From 5 the circles are far apart and at 0.9 they overlap, so an enter in that step proves that
  // positions are read after the callbacks. Two frames of 1/60 make 0.033 seconds, enough for one
  // step of 0.02 but not for two.
  b->addComponent<MoveOnFirstStep>()->to = {0.9f, 0.0f, 0.0f};
  scene.frame(1.0f / 60.0f);  // starts the mover, no step yet
  ASSERT_TRUE(a->log.empty());
  scene.frame(1.0f / 60.0f);  // the step moves b in its callbacks, then tests it
  EXPECT_EQ(a->log, (Log{"enter b/t-b"}));
}

TEST_P(PhysicsTest, ShapeChangesAfterAddingAreRead) {
  Contacts* a = watch(spawn("a", circle(0.5f, {})));
  GameObject* b = spawn("b", circle(0.1f, {0.7f, 0.0f, 0.0f}));
  step();
  EXPECT_TRUE(a->log.empty()) << "0.5 + 0.1 < 0.7";
  // Now 0.5 + 0.25 is more than 0.7. The field is written directly, with no call to tell the
  // world, so it has to look at the shape again by the next step.
  b->getComponent<Collider>()->radius = 0.25f;
  step();
  EXPECT_EQ(a->log, (Log{"enter b/t-b"}));
  // A new shape kind during a lasting contact keeps the contact.
  b->getComponent<Collider>()->shape = Collider::Shape::Box;
  // The box reaches 0.3 towards a, which leaves 0.4 to its centre and so keeps the two in touch.
  b->getComponent<Collider>()->size = {0.6f, 0.6f};
  step();
  EXPECT_EQ(a->log, (Log{"enter b/t-b", "stay b/t-b"}));
}

TEST_P(PhysicsTest, QueryCircleFindsActiveCollidersInItsMask) {
  spawn("near", circle(0.5f, {1.0f, 0.0f, 0.0f}));
  spawn("boxed", box({1.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}));
  GameObject* far = spawn("far", circle(0.5f, {5.0f, 0.0f, 0.0f}));
  GameObject* off = spawn("off", circle(0.5f, {0.0f, 1.0f, 0.0f}));
  GameObject* other = spawn("other", circle(0.5f, {0.0f, -1.0f, 0.0f}));
  other->getComponent<Collider>()->category = 4;
  step();
  // No step follows, so the query itself has to leave out an object that was active in the last
  // step.
  off->setActive(false);

  auto names = [&](Vec2 c, float r, uint16_t mask) {
    std::vector<Collider*> hits{far->getComponent<Collider>()};  // replaced, not added to
    scene.physics()->queryCircle(c, r, mask, hits);
    std::vector<std::string> out;
    for (auto* h : hits) out.push_back(h->gameObject().name());
    // The order of the hits is left open, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  };
  // The four colliders around the origin begin 0.5 away from it, so 0.55 reaches them and 0.45
  // does not. "off" would be among them if it were active, and "far", placed in the list
  // beforehand, must be gone.
  EXPECT_EQ(names({0, 0}, 0.55f, 0xffff), (std::vector<std::string>{"boxed", "near", "other"}));
  // Mask 1 drops "other" with its category 4, while the colliders left at their default category
  // are still found.
  EXPECT_EQ(names({0, 0}, 0.55f, 1), (std::vector<std::string>{"boxed", "near"}));
  EXPECT_EQ(names({0, 0}, 0.45f, 0xffff), (std::vector<std::string>{}));
}

// Every TEST_P above runs once for each row, with the name at the end of the test name. A further
// world needs only its maker and a row here.
INSTANTIATE_TEST_SUITE_P(Box2d, PhysicsTest,
                         ::testing::Values(Variant{"Tree", &makeBox2dPhysicsWorld},
                                           Variant{"Bodies", &makeBox2dBodyPhysicsWorld}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbrel::platform
