/*
 * Checks the canvas, layout, text, pointer, button, focus and fade code by building small scenes
 * and running frames. Layout tests compare rectangles in canvas units, which span 1080 across
 * whatever the screen's width. Input tests feed presses, moves or window events into the scene's
 * input, run a frame so that the event system handles them, and then look at recorded clicks,
 * looks or frame numbers. The benches hold the usual set-up: one has a canvas with a button, one
 * adds window event translation, and a separate fixture lays out controls for moving the focus by
 * keys.
 */
#include "platform/scene/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_backend.h"
#include "platform/render/font.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"

namespace nimbrel::platform {
namespace {

// Compares each side on its own, so a failure names the case and shows which value is off.
void expectRect(const Rect& r, Rect want, const std::string& what) {
  EXPECT_FLOAT_EQ(r.x, want.x) << what;
  EXPECT_FLOAT_EQ(r.y, want.y) << what;
  EXPECT_FLOAT_EQ(r.width, want.width) << what;
  EXPECT_FLOAT_EQ(r.height, want.height) << what;
}

// The scale is 1080 divided by the screen's width, and the height follows from it. A 720x960
// screen has scale 1.5, so its canvas is 1440 high and the point (72, 96) becomes (108, 144).
TEST(Canvas, CanvasUnitsSpanTheReferenceWidth) {
  struct Case {
    int w, h;
    float height;
    Vec2 screen, canvas;
  };
  const Case cases[] = {
      {540, 960, 1920.0f, {270, 480}, {540, 960}},
      {540, 1170, 2340.0f, {540, 0}, {1080, 0}},
      {1080, 1920, 1920.0f, {1080, 1920}, {1080, 1920}},
      {720, 960, 1440.0f, {72, 96}, {108, 144}},
  };
  for (const Case& c : cases) {
    Scene scene(Services{});
    scene.setScreenSize(c.w, c.h);
    auto* canvas = scene.createObject("c")->addComponent<Canvas>();
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_FLOAT_EQ(canvas->canvasHeight(), c.height) << what;
    Vec2 p = canvas->screenToCanvas(c.screen);
    EXPECT_FLOAT_EQ(p.x, c.canvas.x) << what;
    EXPECT_FLOAT_EQ(p.y, c.canvas.y) << what;
  }
}

class RectTransformTest : public ::testing::Test {
 protected:
  RectTransformTest() : scene(Services{}) {
    root = scene.createObject("canvas");
    root->addComponent<Canvas>();
  }
  // Adds an element under the given parent. The anchors are fractions of the parent's rectangle,
  // the pivot is a fraction of the element's own, and the position moves the pivot away from the
  // anchors.
  RectTransform* place(GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* t = scene.createObject("e", parent)->addComponent<RectTransform>();
    t->set(aMin, aMax, pivot, pos, size);
    return t;
  }
  Scene scene;
  GameObject* root;
};

// The size is the span between the anchors plus the given size, so a negative size leaves margins
// on a stretched element. For the top band the width is 1080 + 0 and the height 0 + 200. Its pivot
// is its top edge, 50 below the canvas top at 1870, so the rectangle starts at 1670.
TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectInTheCanvas) {
  struct Case {
    const char* what;
    Vec2 aMin, aMax, pivot, pos, size;
    Rect want;
  };
  const Case cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {490, 935, 100, 50}},
      {"centred, moved",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {10, -20},
       {100, 50},
       {500, 915, 100, 50}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {-40, -40},
       {20, 20, 1040, 1880}},
      {"bottom left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {10, 20, 30, 40}},
      {"top right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {970, 1810, 100, 100}},
      {"top band", {0, 1}, {1, 1}, {.5f, 1}, {0, -50}, {0, 200}, {0, 1670, 1080, 200}},
      {"pivot left of a centre anchor",
       {.5f, .5f},
       {.5f, .5f},
       {0, .5f},
       {0, 0},
       {200, 100},
       {540, 910, 200, 100}},
  };
  for (const Case& c : cases) {
    auto* t = place(root, c.aMin, c.aMax, c.pivot, c.pos, c.size);
    expectRect(t->rect(), c.want, c.what);
    EXPECT_FLOAT_EQ(t->size().x, c.want.width) << c.what;
    EXPECT_EQ(t->canvas(), root->getComponent<Canvas>()) << c.what;
  }
}

// The panel's top right corner is at (500, 500). The child's own top right corner sits 10 in from
// it at (490, 490), and taking off its size of 50 by 20 gives (440, 470).
TEST_F(RectTransformTest, ChildrenLayOutInTheirParentsRect) {
  auto* panel = place(root, {0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300});
  auto* child = place(&panel->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20});
  expectRect(child->rect(), {440, 470, 50, 20}, "corner of the panel");
  // A plain object fills its parent, so its children still see the panel.
  GameObject* plain = scene.createObject("plain", &panel->gameObject());
  auto* inner = place(plain, {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 10});
  expectRect(inner->rect(), {100, 200, 400, 10}, "through a plain object");
  // Moving the parent moves the child.
  panel->anchoredPosition = {0, 0};
  // No frame runs between the change and this read, so the new position must show at once. The
  // panel's corner is now at (400, 300).
  expectRect(child->rect(), {340, 270, 50, 20}, "after the parent moved");
}

// With anchors at a quarter and three quarters the span is 540 wide, so a width of 300 needs a
// size delta of -240. When both anchors are the same point the span is 0 and the delta equals the
// size, which the second element checks.
TEST_F(RectTransformTest, SetSizeGivesThatSizeWhateverTheAnchors) {
  auto* stretched = place(root, {0.25f, 0}, {0.75f, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  stretched->setSize({300, 1000});
  EXPECT_FLOAT_EQ(stretched->size().x, 300.0f);
  EXPECT_FLOAT_EQ(stretched->size().y, 1000.0f);
  auto* fixed = place(root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
  fixed->setSize({64, 32});
  EXPECT_EQ(fixed->sizeDelta, (Vec2{64, 32}));
}

// The canvas object's own anchors, position and size are given values that would clearly show if
// they were used, yet its rectangle stays the whole canvas. On the 540x1170 screen the canvas is
// 2340 high, so a band of 100 at the top starts at 2240.
TEST_F(RectTransformTest, TheCanvasRootSpansTheCanvasAndFollowsTheScreen) {
  auto* own = root->addComponent<RectTransform>();
  own->set({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {300, 300}, {10, 10});
  expectRect(own->rect(), {0, 0, 1080, 1920}, "canvas root");
  scene.setScreenSize(540, 1170);
  auto* top = place(root, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 100});
  expectRect(top->rect(), {0, 2240, 1080, 100}, "taller screen");
}

class TextTest : public ::testing::Test {
 protected:
  TextTest() : scene(Services{}) { scene.createObject("canvas")->addComponent<Canvas>(); }
  Scene scene;
  HeadlessBackend backend;  // opens the font and measures with it
};

// The text stands alone without an object, since measuring needs just its string, its size and the
// installed font. Doubling the size may miss twice the width by a tenth, so the check does not
// rely on exact scaling.
TEST_F(TextTest, PreferredWidthMeasuresTheFont) {
  UIText t;
  t.fontSize = 40.0f;
  t.setText("iii");
  float thin = t.preferredWidth();
  t.setText("WWW");
  float wide = t.preferredWidth();
  EXPECT_GT(thin, 0.0f);
  EXPECT_GT(wide, thin * 2.0f) << "real glyph widths, not a count of letters";
  t.fontSize = 80.0f;
  EXPECT_NEAR(t.preferredWidth(), wide * 2.0f, wide * 0.1f);
  t.setText("WWW\nW");
  EXPECT_NEAR(t.preferredWidth(), wide * 2.0f, wide * 0.1f) << "the widest line counts";
  EXPECT_FLOAT_EQ(backend.font().measure("WWW", 40.0f, true), wide);
}

// The label hangs from the canvas that the fixture made, which is the scene's first root. Just the
// width follows the text, as the measured width plus 24 of padding, while the height keeps the 60
// it was given.
TEST_F(TextTest, FitWidthFollowsTheTextAfterEachFrame) {
  GameObject* o = scene.createObject("label", scene.roots().front());
  auto* rt = o->addComponent<RectTransform>();
  rt->set({0, .5f}, {0, .5f}, {0, .5f}, {20, 0}, {10, 60});
  auto* t = o->addComponent<UIText>();
  t->fitWidth = true;
  t->fitPadding = 24.0f;
  t->setText("1.234k");
  backend.step(scene);
  EXPECT_FLOAT_EQ(rt->size().x, t->preferredWidth() + 24.0f);
  EXPECT_FLOAT_EQ(rt->size().y, 60.0f);
  float shorter = rt->size().x;
  t->setText("12.346m");
  backend.step(scene);
  EXPECT_GT(rt->size().x, shorter);
}

TEST(Font, AMissingFontIsAnErrorNamingWhereItLooked) {
  try {
    Font f("/nonexistent/fonts/Nimbrel.ttf");
    FAIL() << "opened a missing font";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/fonts/Nimbrel.ttf"), std::string::npos)
        << e.what();
  }
  const char* before = std::getenv("NIMBREL_FONT");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv
  // changes the variable.
  std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("NIMBREL_FONT", "/nonexistent/env.ttf", 1);
  try {
    Font f;
    FAIL() << "opened a missing font";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/env.ttf"), std::string::npos) << e.what();
  }
  if (saved)
    setenv("NIMBREL_FONT", saved->c_str(), 1);
  else
    unsetenv("NIMBREL_FONT");
  if (saved) return;  // the checks below are of the system's font
  Font f;
  EXPECT_NE(f.path(true).find("DejaVuSans-Bold.ttf"), std::string::npos);
}

// Two fonts are installed one after the other and removed in reverse. Removing the newer must hand
// measuring back to the older, and removing the last must leave the hook empty.
TEST(Font, TheMeasureHookGoesWithItsFont) {
  {
    Font older;
    older.installAsMeasure();
    {
      auto newer = std::make_unique<Font>();
      newer->installAsMeasure();
      newer.reset();
      // Stops the test here on failure, because the next line calls the hook.
      ASSERT_TRUE(UIText::measure) << "the older font takes over";
      EXPECT_FLOAT_EQ(UIText::measure("WWW", 40.0f, true), older.measure("WWW", 40.0f, true));
    }
  }
  EXPECT_FALSE(UIText::measure) << "a dead font must not stay installed";
  UIText t;
  t.setText("abc");
  EXPECT_GT(t.preferredWidth(), 0.0f) << "an estimate without a font";
}

// Records what the pointer looked like in each frame.
class PointerProbe : public Component {
 public:
  // Reads the input during update, so each entry is the state that components see in that frame.
  void update() override {
    Input& in = scene().input();
    frames.push_back({in.pointerDown(), in.pointerHeld(), in.pointerUp()});
  }
  struct State {
    bool down, held, up;
    bool operator==(const State&) const = default;
  };
  std::vector<State> frames;
};

// The press set before the first frame shows as down and held in that frame, then as held alone
// for two more. The release shows as up for one frame with held already false, and the frame after
// it shows nothing.
TEST(Input, APressIsDownOnceHeldUntilReleasedAndUpOnce) {
  Scene scene(Services{});
  auto* probe = scene.createObject("probe")->addComponent<PointerProbe>();
  scene.input().press({10, 20});
  scene.frame(0.016f);
  scene.frame(0.016f);
  scene.input().move({30, 40});
  scene.frame(0.016f);
  EXPECT_EQ(scene.input().pointerPosition(), (Vec2{30, 40}));
  scene.input().release({30, 40});
  scene.frame(0.016f);
  scene.frame(0.016f);
  using S = PointerProbe::State;
  EXPECT_EQ(probe->frames, (std::vector<S>{{true, true, false},
                                           {false, true, false},
                                           {false, true, false},
                                           {false, false, true},
                                           {false, false, false}}));
}

// Counts pointer events that reach its object.
class Catcher : public Component {
 public:
  // The flag is what both handlers return. With false the event goes on to the parent, but the
  // call is still counted, so a test can tell hearing an event from taking it.
  explicit Catcher(bool handles = true) : handles_(handles) {}
  bool onPointerDown() override {
    ++downs;
    return handles_;
  }
  bool onPointerClick() override {
    ++clicks;
    return handles_;
  }
  int downs = 0;
  int clicks = 0;

 private:
  bool handles_;
};

// A canvas with one button, and the ways to touch it.
struct UiBench {
  // The event system and the lowest canvas come first; tests then add further canvases above or
  // below order 0. The click handlers keep a pointer to this bench, so it must stay in place while
  // its buttons can be clicked.
  UiBench() : scene(Services{}) {
    events = scene.createObject("events")->addComponent<EventSystem>();
    main = canvas(0);
    button = makeButton(main, "play", {540, 960}, {400, 200});
  }

  GameObject* canvas(int order) {
    GameObject* o = scene.createObject("canvas");
    o->addComponent<Canvas>()->sortingOrder = order;
    return o;
  }
  // An element centred on a canvas point (canvas units are twice the screen's here).
  GameObject* element(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size) {
    GameObject* o = scene.createObject(name, parent);
    o->addComponent<RectTransform>()->set({0, 0}, {0, 0}, {.5f, .5f}, centre, size);
    o->addComponent<UIImage>();
    return o;
  }
  Button* makeButton(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size) {
    auto* b = element(parent, name, centre, size)->addComponent<Button>();
    b->onClick = [this, name] { clicks.push_back(name); };
    return b;
  }
  // Fills its parent and is fully transparent by its image colour, yet it still stops touches. A
  // canvas group with alpha 0 is different: that lets them through.
  GameObject* blocker(GameObject* parent) {
    GameObject* o = scene.createObject("blocker", parent);
    o->addComponent<RectTransform>()->set({0, 0}, {1, 1}, {.5f, .5f}, {}, {});
    o->addComponent<UIImage>()->color = Color{0, 0, 0, 0};
    return o;
  }
  void frame() { scene.frame(1.0f / 60.0f); }
  // Screen points: the button covers x 170..370, y 430..530.
  void tap(Vec2 down, Vec2 up, std::optional<Vec2> via = std::nullopt) {
    // Press and release each get a frame of their own, with one more for a point in between. A
    // click is therefore reported by the time this returns.
    scene.input().press(down);
    frame();
    if (via) {
      scene.input().move(*via);
      frame();
    }
    scene.input().release(up);
    frame();
  }

  Scene scene;
  EventSystem* events;
  GameObject* main;
  Button* button;
  std::vector<std::string> clicks;
};

class EventSystemTest : public ::testing::Test, public UiBench {};

// All cases share one button, so the clicks are cleared each time and the button must not stay
// pressed after any of them. Sliding off does not cancel the press: what counts is where the
// pointer is at release.
TEST_F(EventSystemTest, AClickNeedsPressAndReleaseInside) {
  struct Case {
    const char* what;
    Vec2 down, up;
    std::optional<Vec2> via;
    size_t clicks;
  };
  const Case cases[] = {
      {"tap inside", {270, 480}, {270, 480}, std::nullopt, 1},
      {"release elsewhere inside", {180, 440}, {360, 520}, std::nullopt, 1},
      {"press inside, release outside", {270, 480}, {270, 600}, std::nullopt, 0},
      {"press outside, release inside", {270, 600}, {270, 480}, std::nullopt, 0},
      {"slide off and back on", {270, 480}, {270, 480}, Vec2{500, 900}, 1},
      {"slide off and release there", {270, 480}, {20, 20}, Vec2{20, 20}, 0},
  };
  for (const Case& c : cases) {
    clicks.clear();
    tap(c.down, c.up, c.via);
    EXPECT_EQ(clicks.size(), c.clicks) << c.what;
    EXPECT_FALSE(button->pressed) << c.what;
  }
}

// No frame runs between the two calls, so one frame must handle both the press and the release
// without losing the click.
TEST_F(EventSystemTest, PressAndReleaseWithinOneFrameClick) {
  scene.input().press({270, 480});
  scene.input().release({270, 480});
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
}

// Canvases with a higher order come first, then those made later at the same order, and within a
// canvas the later sibling. An element that is inactive, is no raycast target, or sits in a group
// that is faded out or does not block is passed over.
TEST_F(EventSystemTest, WhatLiesOnTopGetsTheTouch) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the arrangements capture nothing and get the
    // bench as an argument.
    void (*arrange)(UiBench&);
    std::vector<std::string> clicks;
  };
  const Case cases[] = {
      {"nothing above", [](UiBench&) {}, {"play"}},
      {"blocker on a higher canvas", [](UiBench& t) { t.blocker(t.canvas(5)); }, {}},
      {"blocker on a lower canvas", [](UiBench& t) { t.blocker(t.canvas(-5)); }, {"play"}},
      {"blocker on an equal canvas made later", [](UiBench& t) { t.blocker(t.canvas(0)); }, {}},
      {"inactive blocker", [](UiBench& t) { t.blocker(t.canvas(5))->setActive(false); }, {"play"}},
      {"blocker on an inactive canvas",
       [](UiBench& t) {
         GameObject* c = t.canvas(5);
         t.blocker(c);
         c->setActive(false);
       },
       {"play"}},
      {"blocker that is no raycast target",
       [](UiBench& t) { t.blocker(t.canvas(5))->getComponent<UIImage>()->raycastTarget = false; },
       {"play"}},
      {"blocker under a group that lets touches through",
       [](UiBench& t) {
         GameObject* c = t.canvas(5);
         c->addComponent<CanvasGroup>()->blocksRaycasts = false;
         t.blocker(c);
       },
       {"play"}},
      {"blocker faded out",
       [](UiBench& t) { t.blocker(t.canvas(5))->addComponent<CanvasGroup>()->alpha = 0; },
       {"play"}},
      {"a later sibling drawn over it",
       [](UiBench& t) {
         t.makeButton(t.main, "cover", {540, 960}, {100, 100});
       },
       {"cover"}},
      {"an earlier sibling beneath it",
       [](UiBench& t) {
         t.makeButton(t.main, "back", {540, 960}, {100, 100});
         t.button->gameObject().setParent(t.main);  // moves it to the end: drawn last
       },
       {"play"}},
  };
  for (const Case& c : cases) {
    // Each case gets a bench of its own, since the arrangements change the scene and would
    // otherwise pile up.
    UiBench t;
    c.arrange(t);
    t.tap({270, 480}, {270, 480});
    EXPECT_EQ(t.clicks, c.clicks) << c.what;
  }
}

TEST_F(EventSystemTest, EventsWalkUpToTheFirstObjectThatHandlesThem) {
  // An icon without a handler on the button: its touches belong to the button.
  GameObject* icon = element(&button->gameObject(), "icon", {0, 0}, {40, 40});
  // The helper anchors to the parent's lower left corner, which would centre the icon on the
  // button's corner. Anchoring it to the middle puts it under the tap at the button's centre.
  icon->getComponent<RectTransform>()->set({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {}, {40, 40});
  auto* listener = icon->addComponent<Catcher>(false);
  tap({270, 480}, {270, 480});
  EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
  EXPECT_EQ(listener->downs, 1) << "the hit object hears the press first";

  // A handler on the icon keeps it from the button.
  clicks.clear();
  // The first catcher stays on the icon and still declines. One component of the object taking the
  // event is enough to keep it from the button.
  auto* handler = icon->addComponent<Catcher>(true);
  tap({270, 480}, {270, 480});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(handler->clicks, 1);
}

TEST_F(EventSystemTest, ADisabledButtonTakesTouchesWithoutClicking) {
  GameObject* inner = element(&button->gameObject(), "inner", {0, 0}, {0, 0});
  // Stretches the inner button over the whole outer one, so the tap is sure to hit the disabled
  // button first.
  inner->getComponent<RectTransform>()->set({0, 0}, {1, 1}, {.5f, .5f}, {}, {});
  auto* dead = inner->addComponent<Button>();
  dead->interactable = false;
  bool deadClicked = false;
  dead->onClick = [&] { deadClicked = true; };
  tap({270, 480}, {270, 480});
  EXPECT_FALSE(deadClicked);
  EXPECT_TRUE(clicks.empty()) << "the touch does not pass to the button beneath";
}

// The press area fills a canvas below the button's. The tap at (270, 480) is the button's, and the
// one at (20, 20) reaches the area, which is why it counts one press and not two. Taps made while
// the event system is off must not be caught up later.
TEST_F(EventSystemTest, NothingReactsWhileTheEventSystemIsDisabled) {
  auto* area = blocker(canvas(-1))->addComponent<Catcher>();
  events->setEnabled(false);
  tap({270, 480}, {270, 480});
  tap({20, 20}, {20, 20});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(area->downs, 0);
  events->setEnabled(true);
  tap({270, 480}, {270, 480});
  tap({20, 20}, {20, 20});
  EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
  EXPECT_EQ(area->downs, 1) << "a press area beneath everything hears presses off the button";
}

TEST_F(EventSystemTest, RaycastFollowsTheScreenSize) {
  scene.setScreenSize(1080, 1920);  // one screen pixel is now one canvas unit
  // At this size the button covers 340 to 740 across and 860 to 1060 up, in screen pixels as well
  // as canvas units. The old centre (270, 480) now lies outside it.
  EXPECT_EQ(events->raycast({540, 960}), &button->gameObject());
  EXPECT_EQ(events->raycast({270, 480}), nullptr);
}

// A name that was never set reads as 0, and this is also why the trigger is heard as 0. Setting
// the same value again is reported too, so a listener may hear Fade=3 twice.
TEST(Animator, KeepsIntegersAndReportsEveryChange) {
  Scene scene(Services{});
  auto* a = scene.createObject("a")->addComponent<Animator>();
  std::vector<std::string> heard;
  a->onChange = [&](Animator& self, const std::string& name) {
    heard.push_back(name + "=" + std::to_string(self.getInteger(name)));
  };
  EXPECT_EQ(a->getInteger("Fade"), 0);
  a->setInteger("Fade", 3);
  a->setTrigger("FadeInTrigg");
  a->setInteger("Fade", 3);
  EXPECT_EQ(a->getInteger("Fade"), 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"Fade=3", "FadeInTrigg=0", "Fade=3"}));
}

// Fifteen frames are 0.25 s, half of the 0.5 s fade, so alpha is near 0.5. Sixteen more bring the
// total to 0.517 s, past the end, where alpha must be exactly 0 and the object hidden.
TEST(Fader, FadesOnRealTimeAndCanHideAtZero) {
  Scene scene(Services{});
  GameObject* o = scene.createObject("overlay");
  auto* group = o->addComponent<CanvasGroup>();
  auto* fader = o->addComponent<Fader>();
  fader->deactivateAtZero = true;
  scene.time().timeScale = 0.0f;  // paused game: the fade still runs
  fader->fadeTo(0.0f, 0.5f);
  for (int i = 0; i < 15; ++i) scene.frame(1.0f / 60.0f);
  EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
  EXPECT_TRUE(o->activeSelf());
  for (int i = 0; i < 16; ++i) scene.frame(1.0f / 60.0f);
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(o->activeSelf()) << "hidden once the fade to 0 ended";

  o->setActive(true);
  fader->fadeTo(1.0f, 0.25f);
  scene.frame(1.0f / 60.0f);
  EXPECT_TRUE(o->activeSelf()) << "a fade in starting from 0 does not hide it again";
  for (int i = 0; i < 20; ++i) scene.frame(1.0f / 60.0f);
  EXPECT_EQ(group->alpha, 1.0f);
  // A fade of no length takes effect inside the call, so no frame is run before the check.
  fader->fadeTo(0.0f, 0.0f);
  EXPECT_FALSE(o->activeSelf()) << "an instant fade hides at once";
}

// Mouse and touch through the window's event translation.
struct TranslatorBench : UiBench {
  using K = WindowEvent::Kind;
  // Moves only the input on to its next frame and runs no component. Tests that need updates or
  // clicks call frame() as well.
  void send(K kind, float x, float y, int64_t finger = 0, bool fromTouch = false) {
    translator.apply(scene, WindowEvent{kind, x, y, finger, fromTouch});
    scene.input().beginFrame();  // what the next frame would see
  }
  FocusDelivery focus;
  // Built from focus, so it must be declared after it.
  EventTranslator translator{focus};
};

class TranslatorTest : public ::testing::Test, public TranslatorBench {};

// Window events count y downwards and the scene counts it upwards. Mouse pixel (100, 200) has its
// centre at 200.5 from the top, which is 759.5 from the bottom of a 960 high screen. Fingers come
// as fractions of the screen: 0.25 of 540 is 135, and 0.75 from the top leaves 240 below.
TEST_F(TranslatorTest, MouseAndTouchAreOnePointerWithYUp) {
  send(K::MouseDown, 100, 200);
  EXPECT_EQ(scene.input().pointerPosition(), (Vec2{100.5f, 759.5f})) << "pixel centre, y up";
  send(K::MouseUp, 100, 200);
  send(K::FingerDown, 0.25f, 0.75f, 7);
  EXPECT_EQ(scene.input().pointerPosition(), (Vec2{135.0f, 240.0f}));
  send(K::FingerMove, 0.5f, 0.5f, 7);
  EXPECT_EQ(scene.input().pointerPosition(), (Vec2{270.0f, 480.0f}));
}

// The first finger owns the pointer until it is lifted, so a second finger and the mouse change
// nothing in the meantime. Mouse events marked as made from touch are dropped, or one tap would
// press twice.
TEST_F(TranslatorTest, ATapByMouseOrByFingerClicksOnce) {
  struct Case {
    const char* what;
    std::vector<WindowEvent> events;
    size_t clicks;
  };
  const Case cases[] = {
      {"mouse", {{K::MouseDown, 270, 480}, {K::MouseUp, 270, 480}}, 1},
      {"finger", {{K::FingerDown, 0.5f, 0.5f, 3}, {K::FingerUp, 0.5f, 0.5f, 3}}, 1},
      {"finger with the mouse events made up from it",
       {{K::FingerDown, 0.5f, 0.5f, 3},
        {K::MouseDown, 270, 480, 0, true},
        {K::FingerUp, 0.5f, 0.5f, 3},
        {K::MouseUp, 270, 480, 0, true}},
       1},
      {"finger dragged off", {{K::FingerDown, 0.5f, 0.5f, 3}, {K::FingerUp, 0.5f, 0.9f, 3}}, 0},
      {"a second finger lifted on the button",
       {{K::FingerDown, 0.1f, 0.1f, 1},
        {K::FingerDown, 0.5f, 0.5f, 2},
        {K::FingerUp, 0.5f, 0.5f, 2},
        {K::FingerUp, 0.1f, 0.1f, 1}},
       0},
      {"mouse ignored while a finger holds",
       {{K::FingerDown, 0.5f, 0.5f, 1},
        {K::MouseDown, 20, 20},
        {K::MouseUp, 20, 20},
        {K::FingerUp, 0.5f, 0.5f, 1}},
       1},
  };
  for (const Case& c : cases) {
    TranslatorBench t;
    int presses = 0;
    for (const WindowEvent& e : c.events) {
      // Read before the event is applied, so that a change from not held to held counts as a
      // press, and a second event during a hold does not.
      bool held = t.scene.input().pointerHeld();
      t.translator.apply(t.scene, e);
      t.frame();
      if (!held && t.scene.input().pointerHeld()) ++presses;
    }
    EXPECT_EQ(t.clicks.size(), c.clicks) << c.what;
    EXPECT_EQ(presses, 1) << c.what << ": one pointer, one press";
    EXPECT_FALSE(t.scene.input().pointerHeld()) << c.what;
  }
}

// Counts focus changes.
class FocusProbe : public Component {
 public:
  void update() override { ++updates; }
  void onApplicationFocus(bool f) override {
    // Each entry joins the number of updates so far with a plus for focus gained or a minus for
    // lost. An entry of 2- means the focus went after the second update.
    heard.push_back(std::to_string(updates) + (f ? "+" : "-"));
  }
  int updates = 0;
  std::vector<std::string> heard;
};

// Six focus events are sent but four are heard, because repeats of the present state are not
// passed on. Nothing arrives until firstFrameDone has been called after the first frame, so the
// first entries already count one update.
TEST_F(TranslatorTest, FocusIsDeliveredOnChangeAndAfterTheFirstFrame) {
  auto* probe = scene.createObject("probe")->addComponent<FocusProbe>();
  send(K::FocusGained, 0, 0);
  send(K::FocusLost, 0, 0);
  EXPECT_TRUE(probe->heard.empty()) << "nothing before the first frame";
  frame();
  focus.firstFrameDone(scene);
  send(K::Minimized, 0, 0);
  send(K::FocusGained, 0, 0);
  send(K::Restored, 0, 0);
  frame();
  send(K::MouseDown, 270, 480);
  send(K::FocusLost, 0, 0);
  EXPECT_FALSE(scene.input().pointerHeld()) << "a press cut off by a focus loss is released";
  send(K::Quit, 0, 0);
  EXPECT_TRUE(translator.quitRequested());
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"1+", "1-", "1+", "2-"}));
}

// Taps the pointer from one of its own callbacks, as the built-in player does.
class SyntheticPointer : public Component {
 public:
  enum class From { Update, LateUpdate, Routine };
  // Both numbers are scene frames, in which the pointer is pressed and released at the same point.
  SyntheticPointer(From from, Vec2 at, int64_t pressIn, int64_t releaseIn)
      : from_(from), at_(at), pressIn_(pressIn), releaseIn_(releaseIn) {}
  void start() override {
    if (from_ == From::Routine) startRoutine(tap());
  }
  void update() override {
    if (from_ == From::Update) act();
  }
  void lateUpdate() override {
    if (from_ == From::LateUpdate) act();
  }

 private:
  // Compares for equality, so it has to run in each frame. A frame left out would lose its press
  // or release.
  void act() {
    if (Time::frameCount() == pressIn_) scene().input().press(at_);
    if (Time::frameCount() == releaseIn_) scene().input().release(at_);
  }
  // Acts before it waits, so the first look at the frame number happens inside start(). It has no
  // end of its own and runs until it is stopped from outside.
  Routine tap() {
    for (;;) {
      act();
      co_await NextFrame{};
    }
  }
  From from_;
  Vec2 at_;
  int64_t pressIn_, releaseIn_;
};

// Notes the frame in which its object was pressed.
class PressFrame : public Component {
 public:
  bool onPointerDown() override {
    frames.push_back(Time::frameCount());
    return false;  // the button under it still takes the press
  }
  std::vector<int64_t> frames;
};

// A press made by a component in frame 3 is seen by the button in frame 4, whichever callback made
// it, and the release in frame 5 clicks in frame 6. The window's events are therefore applied just
// before frames 4 and 6, and all four cases must give the same numbers.
TEST_F(TranslatorTest, AComponentsPressReachesTheButtonLikeTheWindowsDoesOneFrameOn) {
  using From = SyntheticPointer::From;
  struct Case {
    const char* what;
    std::optional<From> from;  // none: the window's mouse between frames 3 and 4, 5 and 6
  };
  const Case cases[] = {
      {"the window's mouse", std::nullopt},
      {"a component's update", From::Update},
      {"a component's late update", From::LateUpdate},
      {"a component's routine", From::Routine},
  };
  const Vec2 onButton{270, 480};
  for (const Case& c : cases) {
    TranslatorBench t;
    std::vector<int64_t> clickFrames;
    t.button->onClick = [&] { clickFrames.push_back(Time::frameCount()); };
    auto* seen = t.button->gameObject().addComponent<PressFrame>();
    if (c.from)
      t.scene.createObject("player")->addComponent<SyntheticPointer>(*c.from, onButton, 3, 5);
    for (int64_t frame = 1; frame <= 8; ++frame) {
      // Pixel row 479 counts from the top and becomes 480.5 from the bottom, which is well inside
      // the button.
      if (!c.from && frame == 4) t.translator.apply(t.scene, {K::MouseDown, 270, 479});
      if (!c.from && frame == 6) t.translator.apply(t.scene, {K::MouseUp, 270, 479});
      t.frame();
    }
    EXPECT_EQ(seen->frames, std::vector<int64_t>{4}) << c.what;
    EXPECT_EQ(clickFrames, std::vector<int64_t>{6}) << c.what;
    EXPECT_FALSE(t.scene.input().pointerHeld()) << c.what;
  }
}

// Two layers of controls: a lower canvas with a grid of three, and a dialog above that covers
// the screen with a blocker and holds two of its own.
class FocusTest : public ::testing::Test {
 protected:
  FocusTest() : scene(Services{}) {
    events = scene.createObject("events")->addComponent<EventSystem>();
    // Collects the actions that the event system hands on instead of using them for the focus or a
    // control.
    events->onAction = [this](InputAction a) { passed.push_back(a); };
    GameObject* low = scene.createObject("low");
    low->addComponent<Canvas>()->sortingOrder = 1;
    left = control(low, "left", {-300, 0}, 0);
    right = control(low, "right", {300, 0}, 0);
    top = control(low, "top", {0, 600}, 0);
    hidden = control(low, "hidden", {0, -600}, 0);
    // Stays visible and active but cannot be used, so that the walk has a control to skip.
    hidden->interactable = false;
  }
  // Places a 200 by 150 button at an offset from the canvas centre. The click handler keeps the
  // name as a pointer and does not copy the characters, so pass a string literal.
  Button* control(GameObject* parent, const char* name, Vec2 at, int) {
    GameObject* o = scene.createObject(name, parent);
    o->addComponent<RectTransform>()->set({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, at, {200, 150});
    o->addComponent<UIImage>();
    auto* b = o->addComponent<Button>();
    b->onClick = [this, name] { clicked.push_back(name); };
    return b;
  }
  // The dimming image has no rectangle of its own and so fills the canvas. It puts everything on
  // the lower canvas out of reach, while ok and cancel come after it and stay usable.
  GameObject* dialog() {
    GameObject* d = scene.createObject("dialog");
    d->addComponent<Canvas>()->sortingOrder = 5;
    GameObject* dim = scene.createObject("dim", d);
    dim->addComponent<UIImage>();
    dim->addComponent<TouchBlocker>();
    control(d, "ok", {0, 100}, 0);
    control(d, "cancel", {0, -100}, 0)->back = true;
    return d;
  }
  // Gives one action and runs the frame that handles it, so the result can be read as soon as this
  // returns.
  void act(InputAction a) {
    scene.input().act(a);
    scene.frame(1.0f / 60.0f);
  }
  std::string focused() {
    Button* b = events->focused();
    return b ? b->gameObject().name() : "";
  }
  Scene scene;
  EventSystem* events;
  Button *left, *right, *top, *hidden;
  std::vector<std::string> clicked;
  std::vector<InputAction> passed;
};

// Reading order goes from top to bottom and then from left to right: top, left, right, then round
// again. Going down from top, left and right are equally far away, and left is first in that
// order.
TEST_F(FocusTest, TheFocusWalksTheControlsInReachInReadingOrder) {
  scene.frame(1.0f / 60.0f);
  using A = InputAction;
  EXPECT_EQ(focused(), "") << "none until the keys are used";
  act(A::PressFocused);
  EXPECT_EQ(focused(), "top") << "the first press shows the focus";
  EXPECT_TRUE(clicked.empty()) << "and presses nothing";
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    act(A::FocusNext);
    seen.push_back(focused());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"left", "right", "top", "left"}))
      << "a control that cannot be used is skipped";
  act(A::FocusPrevious);
  EXPECT_EQ(focused(), "top");
  act(A::FocusDown);
  EXPECT_EQ(focused(), "left") << "the nearer way down; a tie goes to the first";
  act(A::FocusRight);
  EXPECT_EQ(focused(), "right");
  act(A::FocusRight);
  EXPECT_EQ(focused(), "right") << "nothing further right";
  act(A::PressFocused);
  EXPECT_EQ(clicked, std::vector<std::string>{"right"});
  EXPECT_TRUE(passed.empty());
}

// Back looks for a control marked as back within reach, wherever the focus is. Before the dialog
// opens there is none, so the action is passed on. With the dialog open it clicks cancel although
// ok has the focus.
TEST_F(FocusTest, ALayerAboveTakesTheFocusAndBackPressesItsBackControl) {
  using A = InputAction;
  scene.frame(1.0f / 60.0f);
  act(A::Back);
  EXPECT_EQ(passed, std::vector<InputAction>{A::Back}) << "no back control: the game's to bind";
  act(A::FocusNext);
  GameObject* d = dialog();
  scene.frame(1.0f / 60.0f);
  EXPECT_EQ(focused(), "ok") << "the controls under the blocker are out of reach";
  EXPECT_FALSE(events->reachable(*left));
  act(A::FocusNext);
  act(A::FocusNext);
  EXPECT_EQ(focused(), "ok") << "only the dialog's two";
  act(A::Back);
  EXPECT_EQ(clicked, std::vector<std::string>{"cancel"});
  d->destroy();
  scene.frame(1.0f / 60.0f);  // it goes at the frame's end
  // The dialog is still there while the first frame runs, so the focus can return to the lower
  // layer in the second at the earliest.
  scene.frame(1.0f / 60.0f);
  EXPECT_EQ(focused(), "top") << "back on the layer below";
}

// With directions set not to move the focus, an existing focus is dropped. Both the direction and
// the press are then passed on in the order they came, and no button is clicked.
TEST_F(FocusTest, WhileTheDirectionsSteerNoControlHasTheFocus) {
  using A = InputAction;
  scene.frame(1.0f / 60.0f);
  act(A::FocusNext);
  ASSERT_NE(focused(), "");
  events->directionsMoveFocus = false;
  act(A::FocusLeft);
  act(A::PressFocused);
  EXPECT_EQ(focused(), "");
  EXPECT_TRUE(clicked.empty());
  EXPECT_EQ(passed, (std::vector<InputAction>{A::FocusLeft, A::PressFocused}));
}

// Follows one button through hover, press, drag off and release. The press clears the focus that
// the keys had set, and releasing away from the button clicks nothing.
TEST_F(FocusTest, HoverFollowsARestingMouseAndAPointerPressClearsTheFocus) {
  scene.frame(1.0f / 60.0f);
  act(InputAction::FocusNext);
  // Left's centre in screen units: canvas (540 - 300, 960) at half scale.
  const Vec2 onLeft{120.0f, 480.0f};
  scene.input().setPointerHovers(true);
  scene.input().move(onLeft);
  scene.frame(1.0f / 60.0f);
  EXPECT_EQ(left->look(), Button::Look::Hovered);
  EXPECT_EQ(right->look(), Button::Look::Normal);
  scene.input().press(onLeft);
  scene.frame(1.0f / 60.0f);
  EXPECT_EQ(left->look(), Button::Look::Pressed);
  EXPECT_EQ(focused(), "") << "the pointer took over";
  // Far to the right of the 540 wide screen, so the pointer is over no control while it is still
  // held.
  scene.input().move({900.0f, 10.0f});
  scene.frame(1.0f / 60.0f);
  EXPECT_EQ(left->look(), Button::Look::Normal) << "held but dragged off";
  scene.input().release();
  scene.frame(1.0f / 60.0f);
  EXPECT_TRUE(clicked.empty());
  EXPECT_EQ(hidden->look(), Button::Look::Disabled);
  // A finger shows no hover once lifted.
  scene.input().setPointerHovers(false);
  // The pointer is over the button again, but with hovering off and nothing pressed the look must
  // stay normal.
  scene.input().move(onLeft);
  scene.frame(1.0f / 60.0f);
  EXPECT_EQ(left->look(), Button::Look::Normal);
}

}  // namespace
}  // namespace nimbrel::platform
