/*
 * Checks the scene's rules for object life, activity, parenting, templates, searches, time and
 * static resets. Most tests build a small tree, run frames of a fixed length and compare what the
 * components recorded. Probe components write to one shared journal, which the fixture points at
 * its own list, so the order of callbacks across several objects can be compared as a whole.
 * Destruction takes effect at the end of a frame, so tests run a frame before they expect an
 * object or component to be gone.
 */
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/static_reset.h"
#include "platform/scene/time.h"

namespace nimbrel::platform {
namespace {

// Shared by all probes, because some are made inside template builders that know nothing of the
// fixture. While it is null, probes record nothing.
std::vector<std::string>* journal = nullptr;

// Records every callback it gets, so tests can assert on the order the scene keeps.
class Probe : public Component {
 public:
  explicit Probe(std::string n = "p") : name_(std::move(n)) {}
  void awake() override { log("awake"); }
  void onEnable() override { log("enable"); }
  void start() override { log("start"); }
  void update() override { ++updates; }
  void fixedUpdate() override { ++fixedUpdates; }
  void onDisable() override { log("disable"); }
  void onDestroy() override { log("destroy"); }
  void onApplicationFocus(bool f) override { log(f ? "focus" : "blur"); }
  int updates = 0;
  int fixedUpdates = 0;

 private:
  void log(const std::string& what) {
    if (journal) journal->push_back(name_ + ":" + what);
  }
  std::string name_;
};

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : scene(Services{}) { journal = &calls; }
  // Cleared before the members go, so callbacks that come while the scene is torn down are not
  // recorded. The list is also declared before the scene and therefore outlives it.
  ~SceneTest() override { journal = nullptr; }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) scene.frame(dt);
  }
  std::vector<std::string> calls;
  Scene scene;
};

// Awake and enable come inside addComponent, while start waits for the first frame and precedes
// that frame's update. Switching the object or the component off and on gives a disable and enable
// pair each time, without a second awake or start. Destruction ends with disable, then destroy.
TEST_F(SceneTest, CallbacksFollowTheLifeOfAnObject) {
  GameObject* o = scene.createObject("o");
  auto* p = o->addComponent<Probe>();
  EXPECT_EQ(calls, (std::vector<std::string>{"p:awake", "p:enable"}));
  frames(1);
  EXPECT_EQ(calls.back(), "p:start");
  EXPECT_EQ(p->updates, 1);
  o->setActive(false);
  frames(2);
  EXPECT_EQ(p->updates, 1) << "inactive objects get no frame callbacks";
  o->setActive(true);
  p->setEnabled(false);
  p->setEnabled(true);
  o->destroy();
  EXPECT_EQ(scene.roots().size(), 1u) << "destruction waits for the end of the frame";
  frames(1);
  EXPECT_TRUE(scene.roots().empty());
  EXPECT_EQ(calls,
            (std::vector<std::string>{"p:awake", "p:enable", "p:start", "p:disable", "p:enable",
                                      "p:disable", "p:enable", "p:disable", "p:destroy"}));
}

// Destroying the parent takes the child and its component along, so all three refs must turn empty
// in the same frame.
TEST_F(SceneTest, RefsReadEmptyOnceTheObjectIsGone) {
  GameObject* o = scene.createObject("o");
  GameObject* child = scene.createObject("c", o);
  auto* p = child->addComponent<Probe>();
  Ref<GameObject> ro(o), rc(child);
  Ref<Probe> rp(p);
  o->destroy();
  EXPECT_TRUE(ro && rc && rp) << "still there until the frame ends";
  frames(1);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  GameObject* reused = scene.createObject("n");
  EXPECT_FALSE(ro) << "a new object in the same slot is not the old one";
  EXPECT_TRUE(Ref<GameObject>(reused));
}

// A child keeps its own active flag when its parent is switched off. Only its state in the
// hierarchy changes, and that is what sends disable and enable.
TEST_F(SceneTest, DeactivatingAParentReachesTheChildrenAndComesBack) {
  GameObject* parent = scene.createObject("parent");
  GameObject* child = scene.createObject("child", parent);
  child->addComponent<Probe>("c");
  parent->setActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->setActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_EQ(calls, (std::vector<std::string>{"c:awake", "c:enable", "c:disable", "c:enable"}));
}

TEST_F(SceneTest, ObjectsCreatedInactiveWakeWhenFirstActivated) {
  GameObject* o = scene.createObject("o");
  o->setActive(false);
  o->addComponent<Probe>();
  EXPECT_TRUE(calls.empty());
  o->setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"p:awake", "p:enable"}));
}

// The first frame has no length, so it gives one update and no fixed step. Fifty frames of 0.02 s
// give one step each; at scale 2 ten frames give two each, which makes 70. Updates ignore the
// scale: 1 + 50 + 10 + 10 = 71.
TEST_F(SceneTest, PhysicsStepsFollowScaledTime) {
  GameObject* o = scene.createObject("o");
  auto* p = o->addComponent<Probe>();
  frames(1, 0.0f);  // start
  frames(50, 0.02f);
  EXPECT_EQ(p->fixedUpdates, 50);
  Time::setTimeScale(2.0f);
  frames(10, 0.02f);
  EXPECT_EQ(p->fixedUpdates, 70);
  Time::setTimeScale(0.0f);
  frames(10, 0.02f);
  EXPECT_EQ(p->fixedUpdates, 70) << "no physics while game time stands still";
  EXPECT_EQ(p->updates, 71) << "frames still run";
}

TEST_F(SceneTest, FocusReachesActiveComponentsOnly) {
  auto* a = scene.createObject("a")->addComponent<Probe>("a");
  GameObject* b = scene.createObject("b");
  b->addComponent<Probe>("b");
  frames(1);
  b->setActive(false);
  // Drops the awake, enable, start and disable entries so that only the focus calls are compared.
  calls.clear();
  scene.sendApplicationFocus(false);
  scene.sendApplicationFocus(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:blur", "a:focus"}));
  (void)a;
}

// The child lies one unit above the parent in the world. With the parent turned by 90 degrees, its
// local x axis points up the world's y axis, so the offset (0, 1) reads as local (1, 0).
TEST_F(SceneTest, ReparentingKeepsTheWorldPosition) {
  GameObject* a = scene.createObject("a");
  a->setPosition({1.0f, 2.0f, 0.0f});
  a->setLocalRotation(90.0f);
  GameObject* b = scene.createObject("b");
  b->setPosition({1.0f, 3.0f, -0.5f});
  b->setParent(a);
  EXPECT_NEAR(b->position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(b->position().y, 3.0f, 1e-5f);
  EXPECT_NEAR(b->position().z, -0.5f, 1e-5f);
  EXPECT_NEAR(b->localPosition().x, 1.0f, 1e-5f) << "local x runs along the parent's rotated axis";
  EXPECT_EQ(a->child(0), b);
  b->setParent(nullptr);
  EXPECT_NEAR(b->position().y, 3.0f, 1e-5f);
}

// The builder runs anew for each instance and reads the template's sprite at that moment. The
// first child is therefore named "none" and the one made after the sprite was set is named "blue".
TEST_F(SceneTest, TemplatesMakeFreshTreesAndSeeTheirSprite) {
  auto t = scene.resources().addTemplate("Prefabs/Thing", [](Scene& s, const Template& tp) {
    GameObject* root = s.createTemplateRoot("Thing");
    root->setLocalPosition({0.0f, 1.0f, 0.0f});
    GameObject* c = s.createObject("Child", root);
    c->addComponent<Probe>(tp.sprite ? tp.sprite->name : "none");
    return root;
  });
  GameObject* parent = scene.createObject("parent");
  parent->setPosition({5.0f, 0.0f, 0.0f});
  GameObject* a = scene.instantiate("Prefabs/Thing", parent);
  EXPECT_EQ(a->parent(), parent);
  EXPECT_NEAR(a->position().x, 5.0f, 1e-6f);
  EXPECT_NEAR(a->position().y, 1.0f, 1e-6f) << "the template's own offset, under the new parent";
  t->sprite = Sprite::make("blue", Image(1, 1));
  GameObject* b = scene.instantiateAt(*t, {0.0f, -3.0f, 0.0f});
  EXPECT_NE(a, b);
  // A given position replaces the template's own offset of 1 instead of being added to it.
  EXPECT_NEAR(b->position().y, -3.0f, 1e-6f);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"none:awake", "none:enable", "blue:awake", "blue:enable"}));
  EXPECT_THROW(scene.instantiate("Prefabs/Missing"), std::out_of_range);
}

// A family for the searches: a base, a class built on it, and one whose component part is not
// its first base, so that a search must move the pointer.
class Shape : public Component {};
class Round : public Shape {};
class Named {
 public:
  virtual ~Named() = default;
  std::string label = "named";
};
// Named comes first, so the Component part does not start at the object's own address.
class Marked : public Named, public Shape {};

// A search for a base also finds the classes built on it, in the order they were added here.
// Inactive objects count only when the argument is true.
TEST_F(SceneTest, SearchesFindEachClassByWhatItIsWhicheverWasAskedFirst) {
  GameObject* a = scene.createObject("a");
  auto* shape = a->addComponent<Shape>();
  auto* round = a->addComponent<Round>();
  GameObject* b = scene.createObject("b");
  auto* marked = b->addComponent<Marked>();
  auto* probe = b->addComponent<Probe>();
  GameObject* off = scene.createObject("off");
  auto* offRound = off->addComponent<Round>();
  off->setActive(false);
  // Each question twice: what is remembered of one class must not answer for another.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(scene.findObjectsOfType<Round>(), (std::vector<Round*>{round}));
    EXPECT_EQ(scene.findObjectsOfType<Round>(true), (std::vector<Round*>{round, offRound}));
    EXPECT_EQ(scene.findObjectsOfType<Shape>(), (std::vector<Shape*>{shape, round, marked}));
    EXPECT_EQ(scene.findObjectOfType<Marked>(), marked);
    EXPECT_EQ(scene.findObjectOfType<Probe>(), probe);
    EXPECT_EQ(a->getComponent<Round>(), round);
    EXPECT_EQ(a->getComponent<Marked>(), nullptr);
    EXPECT_EQ(b->getComponent<Shape>(), marked);
    EXPECT_EQ(b->getComponents<Component>(), (std::vector<Component*>{marked, probe}));
    // Named is no Component, so the search has to get from a component to another base of the same
    // object.
    Named* named = scene.findObjectOfType<Named>();
    ASSERT_EQ(named, static_cast<Named*>(marked));
    EXPECT_EQ(named->label, "named");
  }
  // What the searches remember follows every change to the scene's components.
  auto* later = b->addComponent<Round>();
  EXPECT_EQ(scene.findObjectsOfType<Round>(), (std::vector<Round*>{round, later}));
  // Removes one component and leaves its object, so shape on the same object must still be found.
  scene.destroy(round);
  frames(1);
  EXPECT_EQ(scene.findObjectsOfType<Shape>(), (std::vector<Shape*>{shape, marked, later}));
  off->destroy();
  frames(1);
  EXPECT_EQ(scene.findObjectsOfType<Round>(true), (std::vector<Round*>{later}));
}

// Both scenes hold the same classes in the same arrangement. Whatever a search remembers must
// belong to its own scene, so the first is asked again after the second has answered.
TEST(SceneSearch, TwoScenesBuiltAlikeEachFindTheirOwn) {
  auto build = [](Scene& s) {
    GameObject* o = s.createObject("o");
    o->addComponent<Shape>();
    return o->addComponent<Round>();
  };
  Scene a(Services{});
  Round* first = build(a);
  ASSERT_EQ(a.findObjectOfType<Round>(), first);
  Scene b(Services{});
  Round* second = build(b);
  EXPECT_EQ(b.findObjectOfType<Round>(), second);
  EXPECT_EQ(a.findObjectOfType<Round>(), first);
}

// Each has one of the frame's callbacks of its own and leaves the others to the base.
class Updates : public Component {
 public:
  void update() override { ++calls; }
  int calls = 0;
};
class FixedUpdates : public Component {
 public:
  void fixedUpdate() override { ++calls; }
  int calls = 0;
};
class LateUpdates : public Component {
 public:
  void lateUpdate() override { ++calls; }
  int calls = 0;
};
// Overrides nothing itself, so its late update must be recognised through the base class that has
// one.
class LateUpdatesToo : public LateUpdates {};

// Three frames, one missed while inactive, then two more make five calls. The component added
// after the pause gets just the last two.
TEST_F(SceneTest, EachFrameCallbackReachesEveryClassWithOneOfItsOwnEveryFrame) {
  GameObject* o = scene.createObject("o");
  auto* u = o->addComponent<Updates>();
  auto* f = o->addComponent<FixedUpdates>();
  auto* l = o->addComponent<LateUpdates>();
  auto* inherited = scene.createObject("p")->addComponent<LateUpdatesToo>();
  frames(3, 1.0f / 50.0f);  // one fixed step a frame
  EXPECT_EQ(u->calls, 3);
  EXPECT_EQ(f->calls, 3);
  EXPECT_EQ(l->calls, 3);
  EXPECT_EQ(inherited->calls, 3);
  o->setActive(false);
  frames(1, 1.0f / 50.0f);
  o->setActive(true);
  auto* added = o->addComponent<Updates>();
  frames(2, 1.0f / 50.0f);
  EXPECT_EQ(u->calls, 5);
  EXPECT_EQ(f->calls, 5);
  EXPECT_EQ(l->calls, 5);
  EXPECT_EQ(added->calls, 2);
}

// After 29 frames 0.483 s have passed, after 31 frames 0.517 s. The checks stand on either side of
// 0.5 s so that rounding in the sum cannot decide the result.
TEST_F(SceneTest, DelayedDestructionRunsOnRealTime) {
  GameObject* o = scene.createObject("sound");
  Ref<GameObject> r(o);
  scene.destroyAfter(o, 0.5f);
  Time::setTimeScale(0.0f);
  frames(29, 1.0f / 60.0f);
  EXPECT_TRUE(r);
  frames(2, 1.0f / 60.0f);
  EXPECT_FALSE(r);
}

TEST(StaticReset, RunsWhenASceneIsBuiltAndWhenItIsTornDownAndNotOnceGone) {
  int runs = 0;
  {
    StaticReset reset([&] { ++runs; });
    // Held by pointer so that the scene can be torn down while the registrar is still alive.
    auto scene = std::make_unique<Scene>(Services{});
    EXPECT_EQ(runs, 1) << "built";
    scene->frame(0.1f);
    EXPECT_EQ(runs, 1) << "frames leave statics alone";
    scene.reset();
    EXPECT_EQ(runs, 2) << "torn down";
  }
  Scene after(Services{});
  EXPECT_EQ(runs, 2) << "a registrar that is gone is not run";
}

}  // namespace
}  // namespace nimbrel::platform
