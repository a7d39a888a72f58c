// Keys and a game controller playing the real game: SDL's own events, pushed into the system's
// queue of a window on the dummy video driver, go through the backend into the game.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_controller.h"
#include "economy/card.h"
#include "economy/data.h"
#include "flow/flow_screens.h"
#include "flow/game_controller.h"
#include "flow/gameover_controller.h"
#include "flow/pause_controller.h"
#include "flow/quit_controller.h"
#include "hero/orb.h"
#include "platform/backend/sdl_backend.h"
#include "platform/scene/ui.h"
#include "support/scoped_env.h"

namespace nimbrel {
namespace {

using platform::Button;
using platform::EventSystem;
using platform::GameObject;
using testing::GameWorld;

// Both names of a key, since an SDL key event carries its place on the keyboard and its meaning in
// the layout; a case fills in both.
struct KeyName {
  SDL_Scancode code;
  SDL_Keycode sym;
};
const KeyName kLeft{SDL_SCANCODE_LEFT, SDLK_LEFT};
const KeyName kRight{SDL_SCANCODE_RIGHT, SDLK_RIGHT};
const KeyName kUp{SDL_SCANCODE_UP, SDLK_UP};
const KeyName kDown{SDL_SCANCODE_DOWN, SDLK_DOWN};
const KeyName kW{SDL_SCANCODE_W, SDLK_w};
const KeyName kA{SDL_SCANCODE_A, SDLK_a};
const KeyName kS{SDL_SCANCODE_S, SDLK_s};
const KeyName kD{SDL_SCANCODE_D, SDLK_d};
const KeyName kTab{SDL_SCANCODE_TAB, SDLK_TAB};
const KeyName kEnter{SDL_SCANCODE_RETURN, SDLK_RETURN};
const KeyName kSpace{SDL_SCANCODE_SPACE, SDLK_SPACE};
const KeyName kEscape{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE};
const KeyName kP{SDL_SCANCODE_P, SDLK_p};
const KeyName kM{SDL_SCANCODE_M, SDLK_m};
const KeyName kF11{SDL_SCANCODE_F11, SDLK_F11};

// An instance id no real controller has: the events stand for a pad SDL never saw.
constexpr SDL_JoystickID kFakePad = 4242;

// The game with a window on the dummy driver whose queue feeds it.
class KeysAndPadBase {
 protected:
  KeysAndPadBase() : driver_("SDL_VIDEODRIVER", "dummy") {
    platform::RunOptions o;
    o.width = platform::kDefaultScreenWidth;
    o.height = platform::kDefaultScreenHeight;
    sdl.open(w.scene(), o);
  }
  // Runs before the members are destroyed, so the window closes while the scene it was opened for
  // still exists.
  ~KeysAndPadBase() { sdl.close(); }

  // The game restarted at a level with that much money.
  void launch(int level, int64_t money = 0) {
    // The store is written and saved before the start, which is when the game picks up the level
    // and the money.
    w.store.setInt("GameLevel", level);
    w.store.setLong("Money", money);
    w.store.save();
    w.start();
    w.waitForInput();
  }
  void battle(int level) {
    launch(level);
    App::I->onPlayClick();
    w.seconds(1.2f);
    // A failed assertion here leaves just this helper; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(GameController::state, GameState::Running);
  }

  // Puts the event in the queue and nothing more: the game sees it at the next frame(). A key
  // counts as held until its release is pushed too.
  void key(KeyName k, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e;
    // Clears the fields not set below, such as the repeat flag, so the press counts as a new one
    // and not as auto-repeat.
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = k.code;
    e.key.keysym.sym = k.sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // A press and release, then a frame to see it.
  void type(KeyName k, Uint16 mod = KMOD_NONE) {
    // Press and release reach the game in the same pump, so a key tapped and let go within one
    // frame must still count.
    key(k, true, mod);
    key(k, false, mod);
    frame();
  }
  void padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = kFakePad;
    e.cbutton.button = Uint8(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void pressPad(SDL_GameControllerButton b) {
    padButton(b, true);
    padButton(b, false);
    frame();
  }
  // Like a real pad, which reports an axis when it moves: the value stays in force until another
  // event changes it, so a test has to centre the stick itself.
  void stick(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kFakePad;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = value;
    SDL_PushEvent(&e);
  }
  // The queue is emptied before the step, so what was pushed acts in this very frame.
  void frame() {
    sdl.pumpEvents(w.scene());
    w.frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // May be nullptr, which focusedName() turns into the empty name it also gives when nothing has
  // the focus.
  EventSystem* events() { return w.scene().findObjectOfType<EventSystem>(); }
  std::string focusedName() {
    Button* b = events() ? events()->focused() : nullptr;
    return b ? b->gameObject().name() : "";
  }
  // The orb hangs under a parent while it circles and has none while it is steered, so the parent
  // tells the two apart. False as well when there is no orb.
  bool orbOnOrbit() { return Orb::I && Orb::I->gameObject().parent() != nullptr; }
  platform::Vec3 orbAt() { return Orb::I->position(); }

  // Declared first so that the variable is set before the world and the backend are made, and
  // taken back after both are gone, since members are destroyed in reverse order.
  testing::ScopedEnv driver_;
  GameWorld w{5};
  platform::SdlBackend sdl;
};

class KeysAndPad : public KeysAndPadBase, public ::testing::Test {};

// Each steering key holds the orb off its orbit and drives it its way; letting go of every key
// sends it home.
TEST_F(KeysAndPad, EachSteeringKeyDrivesTheOrbItsWayAndReleaseSendsItHome) {
  battle(2);
  // The direction is a unit step in scene axes, with y pointing up.
  struct Case {
    KeyName key;
    float dx, dy;
    const char* name;
  };
  const Case cases[] = {{kLeft, -1, 0, "left"}, {kRight, 1, 0, "right"}, {kUp, 0, 1, "up"},
                        {kDown, 0, -1, "down"}, {kA, -1, 0, "A"},        {kD, 1, 0, "D"},
                        {kW, 0, 1, "W"},        {kS, 0, -1, "S"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(orbOnOrbit()) << c.name;
    key(c.key, true);
    frame();
    ASSERT_FALSE(orbOnOrbit()) << c.name << " frees the orb";
    // Measured from after the frame that freed the orb, so leaving the orbit is not counted as
    // steering.
    const platform::Vec3 from = orbAt();
    frames(6);  // a tenth of a second: well inside the field from anywhere on the orbit
    const platform::Vec3 to = orbAt();
    // Six frames at 60 a second are 0.1 s, so the orb covers a tenth of KEY_SPEED.
    const float expected = Orb::KEY_SPEED * 6.0f / 60.0f;
    // Projects the way travelled onto the key's direction: for Left, going from x = 2 to x = 1
    // gives (1 - 2) x -1 = +1. Movement the wrong way comes out negative and fails.
    EXPECT_NEAR((to.x - from.x) * c.dx + (to.y - from.y) * c.dy, expected, 0.05f) << c.name;
    // The other axis must stay put: y for a sideways key, x for an upright one.
    EXPECT_NEAR(std::abs(c.dx != 0 ? to.y - from.y : to.x - from.x), 0.0f, 0.01f) << c.name;
    EXPECT_FALSE(orbOnOrbit()) << c.name << " held";
    key(c.key, false);
    frame();
    EXPECT_TRUE(orbOnOrbit()) << c.name << " let go";
  }
  // Two keys: both must be let go before the orb goes home.
  key(kRight, true);
  // Right and Up are held together and let go one after the other, so that a release which ignored
  // the remaining key would show.
  key(kUp, true);
  frames(3);
  key(kRight, false);
  frames(2);
  EXPECT_FALSE(orbOnOrbit()) << "one key still held";
  key(kUp, false);
  frame();
  EXPECT_TRUE(orbOnOrbit());
}

TEST_F(KeysAndPad, TheLeftStickSteersPastItsDeadZoneOnly) {
  battle(2);
  // About 18 % of the full 32767.
  stick(SDL_CONTROLLER_AXIS_LEFTX, 6000);  // a worn stick at rest
  frames(5);
  EXPECT_TRUE(orbOnOrbit()) << "inside the dead zone";
  stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  frame();
  const platform::Vec3 from = orbAt();
  frames(6);
  EXPECT_FALSE(orbOnOrbit());
  EXPECT_NEAR(orbAt().x - from.x, Orb::KEY_SPEED * 0.1f, 0.05f) << "full tilt, full speed";
  stick(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // down on a pad is +y
  frame();
  // A new starting point, because the stick is still fully to the right as well; from here just
  // the change in y is compared.
  const platform::Vec3 diagonal = orbAt();
  frames(6);
  EXPECT_LT(orbAt().y, diagonal.y) << "the stick's y runs down";
  // Both axes must return to the centre, as either one alone would go on steering.
  stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
  stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
  frame();
  EXPECT_TRUE(orbOnOrbit()) << "centred";
}

// Escape, P and the pad's Start and B open and close the pause overlay.
TEST_F(KeysAndPad, PauseKeysAndButtonsOpenAndCloseThePause) {
  battle(2);
  auto paused = [&] { return w.scene().findObjectOfType<PauseController>() != nullptr; };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool pausedAfter;
  };
  // The steps build on one another: each starts from what the step before left, opening and
  // closing in turn. Start opens and B closes, so the two buttons form one pair.
  const std::vector<Step> steps = {
      {"Escape", [&] { type(kEscape); }, true},
      {"Escape again", [&] { type(kEscape); }, false},
      {"P", [&] { type(kP); }, true},
      {"P again", [&] { type(kP); }, false},
      {"Start", [&] { pressPad(SDL_CONTROLLER_BUTTON_START); }, true},
      {"B", [&] { pressPad(SDL_CONTROLLER_BUTTON_B); }, false},
  };
  for (const Step& s : steps) {
    s.act();
    frames(20);  // the overlay's entrance
    EXPECT_EQ(paused(), s.pausedAfter) << s.what;
    EXPECT_EQ(GameController::state, s.pausedAfter ? GameState::Pause : GameState::Running)
        << s.what;
  }
}

// In the hub the arrows and the D-pad walk the focus over the controls; Enter, Space and A
// press the focused one.
TEST_F(KeysAndPad, FocusMovesByKeysAndPadAndEnterBuysTheFocusedCard) {
  // Enough money for every card to take the focus and be bought.
  launch(5, 1000000);
  EXPECT_EQ(focusedName(), "") << "no focus shown before the keys are used";
  type(kEnter);
  EXPECT_EQ(focusedName(), "Play") << "the first press shows the focus, on Play";
  EXPECT_EQ(GameController::state, GameState::Off) << "and presses nothing";
  type(kDown);
  EXPECT_EQ(focusedName(), "OrbCard");
  type(kRight);
  EXPECT_EQ(focusedName(), "EarningsCard");
  // Two presses go from EarningsCard past OrbCard to HeroCard, so the three cards lie in one row
  // in that order.
  pressPad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  pressPad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(focusedName(), "HeroCard");
  type(kUp);
  EXPECT_EQ(focusedName(), "Play");
  // Tab runs through every control in reading order and round; Shift+Tab back.
  std::vector<std::string> seen;
  // Six presses over five controls: the sixth has to come round to the first again.
  for (int i = 0; i < 6; ++i) {
    type(kTab);
    seen.push_back(focusedName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"HeroCard", "OrbCard", "EarningsCard", "Settings",
                                            "Play", "HeroCard"}));
  type(kTab, KMOD_LSHIFT);
  EXPECT_EQ(focusedName(), "Play");

  struct Buy {
    const char* card;
    std::function<void()> press;
  };
  const Buy buys[] = {{"HeroCard", [&] { type(kEnter); }},
                      {"OrbCard", [&] { type(kSpace); }},
                      {"EarningsCard", [&] { pressPad(SDL_CONTROLLER_BUTTON_A); }}};
  // Tab passes over a card that cannot be bought, so the money from the launch has to cover all
  // three purchases for the search below to reach its card.
  for (const Buy& b : buys) {
    while (focusedName() != b.card) type(kTab);
    Card* card = w.find(b.card)->getComponent<Card>();
    const int32_t level = card->level;
    // Read before the press, so the balance is checked against the price this purchase was made
    // at.
    const int64_t money = Data::money, price = card->price;
    b.press();
    EXPECT_EQ(card->level, level + 1) << b.card;
    EXPECT_EQ(Data::money, money - price) << b.card;
    EXPECT_EQ(focusedName(), b.card) << "the focus stays for the next purchase";
  }
}

TEST_F(KeysAndPad, TheFocusSkipsACardThatCannotBeBought) {
  // With no money the three cards drop out of the round, and Tab goes back and forth between the
  // two controls left.
  launch(5, 0);
  type(kTab);
  std::vector<std::string> seen{focusedName()};
  for (int i = 0; i < 2; ++i) {
    type(kTab);
    seen.push_back(focusedName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Play", "Settings", "Play"}));
}

// Escape (or B, every other overlay) on each overlay does what its back control does.
struct Closing {
  // Has to match both the overlay name in flowScreens() and the name of the root object, as it is
  // used to find each of them.
  const char* overlay;
  const char* after;  // the overlay that replaces it, or nullptr
  GameState state;    // the battle's state afterwards
};

class OverlayBack : public KeysAndPadBase, public ::testing::TestWithParam<Closing> {
 protected:
  // Looks among the active roots that have a canvas, so another object of the same name is not
  // taken for the overlay. nullptr means closed, which the test checks after the press.
  GameObject* overlay(const char* name) {
    for (GameObject* root : w.scene().roots())
      if (root->name() == name && root->activeInHierarchy() &&
          root->getComponent<platform::Canvas>())
        return root;
    return nullptr;
  }
};

TEST_P(OverlayBack, EscapeAndBCloseTheOverlay) {
  const Closing& c = GetParam();
  // Both ways of going back run in one test; the start inside the loop gives the second a fresh
  // game, without the first one's closed overlay.
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "B" : "Escape");
    const testing::FlowScreen* screen = nullptr;
    // The search does not stop at a match, so the last one counts: for "Gameover" that is the lost
    // battle, listed after the won one.
    for (const testing::FlowScreen& s : testing::flowScreens())
      if (s.overlay && std::string(s.overlay) == c.overlay) screen = &s;
    ASSERT_NE(screen, nullptr);
    w.start();
    screen->reach(w);
    w.seconds(0.6f);  // armed
    ASSERT_NE(overlay(c.overlay), nullptr);
    if (pad)
      pressPad(SDL_CONTROLLER_BUTTON_B);
    else
      type(kEscape);
    // Two thirds of a second at 60 frames, time for the overlay to leave and for the one after it
    // to appear.
    frames(40);
    EXPECT_EQ(overlay(c.overlay), nullptr) << "closed";
    // Turning down the revive leads on to the result, which is why that case stays in Pause while
    // the tutorial goes back to Running.
    if (c.after) {
      EXPECT_NE(overlay(c.after), nullptr) << c.after << " follows";
    }
    EXPECT_EQ(GameController::state, c.state);
  }
}

INSTANTIATE_TEST_SUITE_P(Overlays, OverlayBack,
                         ::testing::Values(Closing{"Pause", nullptr, GameState::Running},
                                           Closing{"Revive", "Gameover", GameState::Pause},
                                           Closing{"Gameover", nullptr, GameState::Off},
                                           Closing{"Earnings", nullptr, GameState::Off},
                                           Closing{"Settings", nullptr, GameState::Off},
                                           Closing{"RateUs", nullptr, GameState::Off},
                                           Closing{"Tutorial", nullptr, GameState::Running},
                                           Closing{"Quit", nullptr, GameState::Off}),
                         [](const auto& info) { return std::string(info.param.overlay); });

TEST_F(KeysAndPad, EscapeInTheHubAsksBeforeQuitting) {
  launch(5);
  type(kEscape);
  frames(30);
  ASSERT_NE(w.scene().findObjectOfType<QuitController>(), nullptr);
  // The second Escape takes the question's own way back, which is to stay, and must not count as a
  // yes.
  type(kEscape);
  frames(30);
  EXPECT_EQ(w.scene().findObjectOfType<QuitController>(), nullptr) << "Escape stays";
  type(kEscape);
  frames(30);
  EXPECT_EQ(focusedName(), "Stay") << "the keys are in use: the new layer's first choice";
  type(kEnter);
  frames(30);
  EXPECT_EQ(w.scene().findObjectOfType<QuitController>(), nullptr);
  EXPECT_FALSE(w.scene().quitRequested());
  type(kEscape);
  frames(30);
  type(kDown);
  EXPECT_EQ(focusedName(), "Quit") << "the focus went to the new layer";
  type(kEnter);
  // The request is visible in the same frame as the press, so no further frames are needed.
  EXPECT_TRUE(w.scene().quitRequested());
}

TEST_F(KeysAndPad, F11AndAltEnterToggleFullscreen) {
  launch(5);
  ASSERT_FALSE(sdl.fullscreen());
  type(kF11);
  EXPECT_TRUE(sdl.fullscreen());
  // Leaves fullscreen by the other shortcut, which shows that both work on the same state. A plain
  // Enter here would have put the focus on Play.
  type(kEnter, KMOD_LALT);
  EXPECT_FALSE(sdl.fullscreen());
  EXPECT_EQ(focusedName(), "") << "Alt+Enter is not a press";
  type(kF11);
  type(kF11);
  EXPECT_FALSE(sdl.fullscreen());
}

TEST_F(KeysAndPad, MSwitchesAllSoundAndSavesItAsTheSettingsDo) {
  launch(5);
  ASSERT_TRUE(AudioController::musicState());
  ASSERT_TRUE(AudioController::soundState());
  type(kM);
  EXPECT_FALSE(AudioController::musicState());
  EXPECT_FALSE(AudioController::soundState());
  // The fallback is the opposite of what is expected, so a setting that was not saved at all fails
  // the check; the read after the second press uses false for the same reason.
  EXPECT_FALSE(w.store.getBool("MusicState", true));
  EXPECT_FALSE(w.store.getBool("SoundState", true));
  type(kM);
  EXPECT_TRUE(AudioController::musicState());
  EXPECT_TRUE(AudioController::soundState());
  EXPECT_TRUE(w.store.getBool("MusicState", false));
  // With only the music off, M silences the rest too.
  AudioController::musicState(false);
  // One of the two is still on, so the press has to switch off rather than on.
  type(kM);
  EXPECT_FALSE(AudioController::soundState());
}

}  // namespace
}  // namespace nimbrel
