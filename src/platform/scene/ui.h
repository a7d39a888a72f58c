#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/image.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/input.h"

namespace nimbrel::platform {

/// A rectangle in canvas units, origin bottom left.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

/// The root of a UI tree. Canvas units: the reference width (1080) spans the screen width;
/// the height follows the screen's aspect. Higher sorting orders draw on top and get touches first.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  float referenceWidth = 1080.0f;
  /// Canvas units per screen pixel is referenceWidth / screen width.
  float canvasHeight() const;
  Vec2 screenToCanvas(Vec2 screen) const;
  Rect rect() const { return {0.0f, 0.0f, referenceWidth, canvasHeight()}; }
};

/// Placement of a UI element inside its parent's rectangle: anchors (0..1 of the parent),
/// pivot (0..1 of itself), position of the pivot relative to the anchors, and size added to
/// the anchors' span.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100.0f, 100.0f};

  /// Sets anchors and pivot in one call; the common case.
  void set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size);
  /// Width and height of the laid-out rectangle.
  Vec2 size() const;
  void setSize(Vec2 s);
  /// The laid-out rectangle in canvas units.
  Rect rect() const;
  Canvas* canvas() const;
};

/// A UI picture: simple, or filled horizontally from the left by fillAmount.
class UIImage : public Component {
 public:
  enum class Type { Simple, Filled };
  SpritePtr sprite;
  Color color;
  Type type = Type::Simple;
  /// 0 to 1; values outside are clamped.
  void setFillAmount(float f) { fillAmount_ = clamp01(f); }
  float fillAmount() const { return fillAmount_; }
  bool raycastTarget = true;
  bool preserveAspect = false;

 private:
  float fillAmount_ = 1.0f;
};

/// A UI text label.
class UIText : public Component {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  float fontSize = 40.0f;  // canvas units
  Color color;
  Align align = Align::Center;
  bool bold = true;
  /// When set, the element's width follows the text (plus padding) after each layout.
  bool fitWidth = false;
  float fitPadding = 0.0f;
  void setText(std::string t) { text = std::move(t); }
  /// The width the text needs at its font size, in canvas units.
  float preferredWidth() const;
  void lateUpdate() override;

  /// Measures text width in pixels for a pixel size; set by the font backend.
  static std::function<float(const std::string&, float size, bool bold)> measure;
};

/// A control bound to an operation: a press and a release inside it clicks it, and so does
/// the press of the focused control from keys or a game controller.
class Button : public Component {
 public:
  enum class Look { Normal, Hovered, Pressed, Disabled };
  std::function<void()> onClick;
  bool interactable = true;
  /// The control that Back presses: it closes or leaves the layer it is on.
  bool back = false;
  /// The control the focus lands on first when its layer comes up.
  bool focusFirst = false;
  bool pressed = false;  // the pointer went down on it and is still held
  bool hovered = false;  // the pointer is over it: a resting mouse, or a held press
  bool focused = false;  // the keys' focus is on it
  /// How it is drawn now.
  Look look() const;
  bool onPointerDown() override;
  bool onPointerClick() override;
};

/// Takes every touch that lands on its object: the dispatcher stops here, so a control on a
/// parent of a blocker that covers it gets neither the press nor the click.
class TouchBlocker : public Component {
 public:
  bool onPointerDown() override { return true; }
  bool onPointerClick() override { return true; }
};

/// Fades a UI subtree and can make it ignore touches.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool blocksRaycasts = true;
};

/// A small animator: integer parameters and triggers; the layout gives the reactions.
class Animator : public Component {
 public:
  void setInteger(const std::string& name, int value);
  int getInteger(const std::string& name) const;
  void setTrigger(const std::string& name);
  /// Called with the parameter's name whenever an integer is set or a trigger fires.
  std::function<void(Animator&, const std::string&)> onChange;

 private:
  std::map<std::string, int> ints_;
};

/// Fades a CanvasGroup on the same object toward a target alpha, on real time.
class Fader : public Component {
 public:
  float target = 1.0f;
  float duration = 0.25f;
  /// Deactivates the object once a fade to 0 has ended.
  bool deactivateAtZero = false;
  void fadeTo(float alpha, float seconds);
  void update() override;
};

/// The UI input dispatcher: while enabled it turns the pointer into presses and clicks on the
/// topmost raycast target under it, keeps the hover, and moves a focus between the controls
/// that the pointer could press now; the focused one is pressed by InputAction::PressFocused.
class EventSystem : public Component {
 public:
  /// While false the directions steer in the game: no control has the focus, and only Back is
  /// taken (by the back control in reach).
  bool directionsMoveFocus = true;
  /// Gets the actions the dispatcher did not use, in order: Back where no back control is in
  /// reach, Pause, ToggleSound, and the focus actions while the directions steer.
  std::function<void(InputAction)> onAction;

  void update() override;
  void onDisable() override;
  /// The object that would get a touch at this screen point, or nullptr.
  GameObject* raycast(Vec2 screen) const;
  /// True when a press at the control's centre would reach it and it is interactable.
  bool reachable(const Button& b) const;
  /// The controls in reach, in reading order: top row first, left to right.
  std::vector<Button*> reachableButtons() const;
  Button* focused() const;
  /// Puts the focus on a control (nullptr: nowhere).
  void focus(Button* b);

 private:
  void pointer();
  void hover();
  void act(InputAction a);
  void pass(InputAction a);
  bool pressBack();
  void moveFocus(Vec2 direction);
  void stepFocus(int by);
  Ref<GameObject> pressed_;
  Ref<Button> hovered_;
  Ref<Button> focused_;
  bool keysInUse_ = false;
};

}  // namespace nimbrel::platform
