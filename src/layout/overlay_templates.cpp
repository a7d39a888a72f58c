/*
 * Holds the builders of the panels and effects that appear over the hub or the battle, and
 * registers them under the resource paths by which they are requested. A typical builder makes a
 * root canvas, puts a controller on it, hangs a panel below and connects buttons to the
 * controller's methods; the energy effect has no controller and removes itself by a lifetime.
 * Controllers get their texts and images by assignment here, so a widget and the field that points
 * to it have to change together. The builders ignore their Template argument, which is there to
 * fit the registered signature.
 */
#include <string>

#include "animation/centred_row.h"
#include "animation/effect_lifetime.h"
#include "animation/fade_animation.h"
#include "animation/panel_entrance.h"
#include "art/art.h"
#include "common/resource_paths.h"
#include "flow/earnings_controller.h"
#include "flow/gameover_controller.h"
#include "flow/pause_controller.h"
#include "flow/quit_controller.h"
#include "flow/rate_us_controller.h"
#include "flow/revive_controller.h"
#include "flow/settings_controller.h"
#include "flow/tutorial.h"
#include "flow/tutorial_clip.h"
#include "hero/destroy_event.h"
#include "layout/layout_parts.h"
#include "layout/ui_builder.h"

namespace nimbrel::layout {

using platform::Color;
using platform::GameObject;
using platform::Ref;
using platform::Scene;
using platform::Template;
using platform::UIText;

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kGold = Color::rgba8(255, 214, 92);
const Color kPale = Color::rgba8(200, 214, 255);
// At an alpha of 0.72 about 28 percent of the picture behind still shows through.
const Color kDim{0.02f, 0.02f, 0.08f, 0.72f};
const Color kNoticeText{1.0f, 0.85f, 0.35f, 1.0f};
const Color kNoticeBacking{0.0f, 0.0f, 0.0f, 0.7f};

// A dimmed full screen with a centred panel that rises in; returns the panel. The panel is a
// touch target of its own: a tap on its face or its words does nothing.
GameObject* dialog(GameObject* root, float width, float height, const std::string& title,
                   float y = 0.0f, float armSeconds = 0.0f) {
  // The dim layer comes before the panel, so that it lies under it and catches the touches that
  // miss it.
  blocker(root, "Dim", kDim);
  auto* panel =
      image(root, "Panel", Place::centre(0.0f, y, width, height), PanelKind::Panel, {}, true);
  // Callers that pass no delay hand over 0; the earnings and rating panels pass half a second.
  panel->gameObject().addComponent<PanelEntrance>()->armSeconds = armSeconds;
  // An empty title adds no label; the game-over panel uses this because its two outcomes carry
  // their own. Otherwise the text is 80 narrower than the panel, 40 on each side.
  if (!title.empty())
    label(&panel->gameObject(), "Title",
          Place::at({0.5f, 1.0f}, 0.0f, -40.0f, width - 80.0f, 100.0f), title, 74.0f, kGold);
  return &panel->gameObject();
}

// How long a panel that takes another's place waits before its controls take a tap: long
// enough to see it, short enough not to be felt as a wait.
constexpr float kReplacingArmSeconds = 0.5f;

// The coin icon and the amount beside it, centred together in the panel.
void centreRow(GameObject* panel, const std::string& iconName, UIText* amount) {
  // Looks through the panel's direct children only, so the icon must already exist there under
  // exactly this name. If two share the name the later one is used, and with no match the row gets
  // a null icon.
  GameObject* icon = nullptr;
  for (GameObject* c : panel->children())
    if (c->name() == iconName) icon = c;
  auto* row = panel->addComponent<CentredRow>();
  row->icon = icon ? icon->getComponent<platform::RectTransform>() : nullptr;
  row->text = amount;
}

// Makes a click handler out of a component and one of its methods. The handler holds a Ref, so a
// click that comes after the component is gone does nothing. The method must take no arguments;
// handlers that pass one, such as the reward multipliers, are written as lambdas.
template <class C, class F>
std::function<void()> call(C* c, F f) {
  Ref<C> self(c);
  return [self, f] {
    if (self) (self.get()->*f)();
  };
}

GameObject* pauseOverlay(Scene& scene, const Template&) {
  GameObject* root = canvas(scene, "Pause", kBattleOverlayOrder, true);
  auto* pc = root->addComponent<PauseController>();
  GameObject* panel = dialog(root, 760.0f, 720.0f, "PAUSED");
  Ref<PauseController> self(pc);
  // This is the panel's back control, so the input that paused the battle also resumes it.
  button(panel, "Resume", Place::centre(0.0f, 90.0f, 520.0f, 140.0f), PanelKind::Green, kWhite,
         "RESUME", 60.0f,
         [self] {
           if (!self) return;
           // self is tested once for both calls, so CallDestroy has to stay last: nothing may use
           // the controller after it.
           self->CallResume();
           self->CallDestroy();
         })
      ->back = true;
  button(panel, "Settings", Place::centre(0.0f, -80.0f, 520.0f, 130.0f), PanelKind::Blue, kWhite,
         "SETTINGS", 52.0f, call(pc, &PauseController::onSettings));
  button(panel, "Hub", Place::centre(0.0f, -240.0f, 520.0f, 130.0f), PanelKind::Blue, kWhite,
         "TO HUB", 52.0f, [self] {
           if (!self) return;
           self->CallHub();
           self->CallDestroy();
         });
  return root;
}

GameObject* reviveOverlay(Scene& scene, const Template&) {
  GameObject* root = canvas(scene, "Revive", kBattleOverlayOrder, true);
  GameObject* panel = dialog(root, 760.0f, 760.0f, "REVIVE?");
  auto* rc = root->addComponent<ReviveController>();
  // The controller gets the number and the bar separately, so both can show the same countdown.
  rc->timeField = label(panel, "Seconds", Place::centre(0.0f, 90.0f, 300.0f, 200.0f), "3", 170.0f);
  // Dark track, gold fill: both bars share one white sprite, so the tints tell them apart.
  image(panel, "BarBack", Place::centre(0.0f, -70.0f, 560.0f, 44.0f), art().barBack,
        Color::rgba8(20, 24, 60));
  auto* bar =
      image(panel, "Countdown", Place::centre(0.0f, -70.0f, 540.0f, 30.0f), art().barFill, kGold);
  // Filled lets the bar be cut to a fraction of its width while its rectangle stays put. That
  // rectangle is 540 by 30 inside a track of 560 by 44, which leaves a rim of 10 at the ends and 7
  // above and below.
  bar->type = platform::UIImage::Type::Filled;
  rc->cdBar = bar;
  button(panel, "Revive", Place::centre(0.0f, -230.0f, 520.0f, 150.0f), PanelKind::Green, kWhite,
         "REVIVE", 64.0f, call(rc, &ReviveController::onRevive));
  return root;
}

GameObject* gameoverOverlay(Scene& scene, const Template&) {
  GameObject* root = canvas(scene, "Gameover", kBattleOverlayOrder, true);
  // Its controls wait when it follows the revive panel (the revive countdown holds them).
  GameObject* panel = dialog(root, 800.0f, 900.0f, "");
  auto* gc = root->addComponent<GameoverController>();
  // Win and Lose take up the same 700 by 260 box at the top of the panel, so only one of them may
  // show at a time. Both are built here and handed to the controller.
  GameObject* win = element(panel, "Win", Place::at({0.5f, 1.0f}, 0.0f, -40.0f, 700.0f, 260.0f));
  label(win, "Title", Place::at({0.5f, 1.0f}, 0.0f, 0.0f, 700.0f, 110.0f), "VICTORY!", 90.0f,
        kGold);
  // The middle star is larger and raised by 10. Centres are 150 apart, so between a star of 100
  // and the one of 130 there remains 150 - 50 - 65 = 35.
  for (int i = 0; i < 3; ++i)
    image(win, "Star" + std::to_string(i),
          Place::at({0.5f, 0.0f}, -150.0f + 150.0f * float(i), i == 1 ? 10.0f : 0.0f,
                    i == 1 ? 130.0f : 100.0f, i == 1 ? 130.0f : 100.0f),
          art().star, kGold);
  GameObject* lose = element(panel, "Lose", Place::at({0.5f, 1.0f}, 0.0f, -40.0f, 700.0f, 260.0f));
  label(lose, "Title", Place::at({0.5f, 1.0f}, 0.0f, 0.0f, 700.0f, 110.0f), "DEFEAT", 90.0f,
        Color::rgba8(255, 120, 120));
  label(lose, "Hint", Place::at({0.5f, 0.0f}, 0.0f, 30.0f, 700.0f, 70.0f),
        "Upgrade your ship and orb!", 42.0f, kPale);
  gc->winObject = win;
  gc->loseObject = lose;
  label(panel, "Earned", Place::centre(0.0f, 60.0f, 600.0f, 60.0f), "EARNED", 44.0f, kPale);
  image(panel, "Coin", Place::centre(-170.0f, -30.0f, 90.0f, 90.0f), art().coinIcon);
  gc->rewardField = label(panel, "Reward", Place::centre(100.0f, -30.0f, 440.0f, 100.0f), "0",
                          80.0f, kGold, UIText::Align::Left);
  // Comes after the coin and the reward text, since the coin is looked up by name among the
  // panel's children.
  centreRow(panel, "Coin", gc->rewardField.get());
  // Back takes the plain reward, not the tripled one.
  button(panel, "Collect", Place::centre(0.0f, -190.0f, 520.0f, 130.0f), PanelKind::Blue, kWhite,
         "COLLECT", 56.0f, call(gc, &GameoverController::onCollect))
      ->back = true;
  Ref<GameoverController> self(gc);
  // The factor passed here and the one in the caption are written separately and have to agree.
  button(panel, "CollectX3", Place::centre(0.0f, -340.0f, 520.0f, 130.0f), PanelKind::Gold, kWhite,
         "COLLECT x3", 56.0f, [self] {
           if (self) self->onCollectX(3);
         });
  return root;
}

GameObject* earningsOverlay(Scene& scene, const Template&) {
  GameObject* root = canvas(scene, "Earnings", kEarningsOrder, true);
  // It opens at start-up: its controls sit above the play control and wait a moment, so a
  // quick tap on Play does not take the offer unseen.
  GameObject* panel = dialog(root, 820.0f, 820.0f, "WELCOME BACK", 230.0f, 0.5f);
  auto* ec = root->addComponent<EarningsController>();
  label(panel, "Note", Place::at({0.5f, 1.0f}, 0.0f, -140.0f, 740.0f, 110.0f),
        "Your income kept flowing.\nAway time counts up to 3 hours.", 40.0f, kPale);
  image(panel, "Coin", Place::centre(-230.0f, 40.0f, 110.0f, 110.0f), art().coinIcon);
  ec->earningsField = label(panel, "Amount", Place::centre(60.0f, 40.0f, 460.0f, 120.0f), "0",
                            80.0f, kGold, UIText::Align::Left);
  centreRow(panel, "Coin", ec->earningsField.get());
  // The panel is raised by 230, so this button's centre lies 120 above the middle of the screen
  // and the doubled offer's 25 below it. Back collects the plain amount.
  button(panel, "Collect", Place::centre(0.0f, -110.0f, 520.0f, 130.0f), PanelKind::Blue, kWhite,
         "COLLECT", 56.0f, call(ec, &EarningsController::onCollect))
      ->back = true;
  Ref<EarningsController> self(ec);
  button(panel, "CollectX2", Place::centre(0.0f, -255.0f, 520.0f, 130.0f), PanelKind::Gold, kWhite,
         "COLLECT x2", 56.0f, [self] {
           if (self) self->onCollectX(2);
         });
  return root;
}

GameObject* settingsOverlay(Scene& scene, const Template&) {
  const Art& a = art();
  // The order of 40 is above the pause overlay's 20, so the settings draw over a pause panel that
  // is still open.
  GameObject* root = canvas(scene, "Settings", kSettingsOrder, true);
  auto* sc = root->addComponent<SettingsController>();
  // Put together without dialog(), which returns only the panel: here the dim layer itself needs a
  // button.
  auto* dim = blocker(root, "Background", kDim);
  dim->gameObject().addComponent<platform::Button>()->onClick =
      call(sc, &SettingsController::onBackground);
  // A touch target, so that a tap on the panel's face or words does not reach the background,
  // which closes the panel.
  auto* panel =
      &image(root, "Panel", Place::centre(0.0f, 0.0f, 820.0f, 1060.0f), PanelKind::Panel, {}, true)
           ->gameObject();
  panel->addComponent<PanelEntrance>();
  label(panel, "Title", Place::at({0.5f, 1.0f}, 0.0f, -40.0f, 700.0f, 100.0f), "SETTINGS", 74.0f,
        kGold);
  button(panel, "Close", Place::at({1.0f, 1.0f}, -20.0f, -20.0f, 100.0f, 100.0f), a.close, kWhite,
         "", 0.0f, call(sc, &SettingsController::onClose))
      ->back = true;
  // The controller keeps the icon sets because the switches below are made without a sprite; their
  // pictures have to come from these sets.
  sc->musicIcons = a.musicIcons;
  sc->soundIcons = a.soundIcons;
  sc->vibrateIcons = a.vibrateIcons;
  struct Row {
    const char* name;
    const char* caption;
    void (SettingsController::*op)();
  };
  // The order is fixed by the controller's images array: 0 is music, 1 sound and 2 vibration. A
  // row moved here would put its picture under another setting's index.
  const Row rows[] = {{"Music", "MUSIC", &SettingsController::onMusic},
                      {"Sound", "SOUND", &SettingsController::onSound},
                      {"Vibration", "VIBRATION", &SettingsController::onVibrate}};
  for (int i = 0; i < 3; ++i) {
    // Rows start at -180, -330 and -480 and are 130 high, which leaves 20 between them.
    GameObject* row =
        element(panel, rows[i].name,
                Place::at({0.5f, 1.0f}, 0.0f, -180.0f - 150.0f * float(i), 680.0f, 130.0f));
    label(row, "Caption", Place::at({0.0f, 0.5f}, 20.0f, 0.0f, 420.0f, 80.0f), rows[i].caption,
          52.0f, kWhite, UIText::Align::Left);
    auto* b = button(row, "Switch", Place::at({1.0f, 0.5f}, -20.0f, 0.0f, 120.0f, 120.0f), nullptr,
                     kWhite, "", 0.0f, call(sc, rows[i].op));
    sc->images[size_t(i)] = b->getComponent<platform::UIImage>();
    // The whole row is kept, not just its switch, so that the caption goes with it when the option
    // is hidden. The test relies on vibration being the third entry.
    if (i == 2) sc->vibrateOption = row;
  }
  // Kept as an object so that the controller can show or hide the rating button.
  sc->rateOption =
      &button(panel, "RateUs", Place::at({0.5f, 0.0f}, 0.0f, 220.0f, 560.0f, 130.0f),
              PanelKind::Gold, kWhite, "RATE US", 54.0f, call(sc, &SettingsController::onRateUs))
           ->gameObject();
  button(panel, "Contact", Place::at({0.5f, 0.0f}, 0.0f, 60.0f, 560.0f, 130.0f), PanelKind::Blue,
         kWhite, "CONTACT US", 54.0f, call(sc, &SettingsController::onContactUs));
  // The same dark band with a line as the save notice's, across the top of the overlay.
  GameObject* notice = element(root, "Notice", Place::topBand(130.0f, -170.0f));
  // The backing is made before the text so that it lies behind it. The band itself follows the
  // panel, so a notice is drawn over the panel where they meet.
  image(notice, "Backing", Place::fill(), nullptr, kNoticeBacking);
  sc->noticeLabel = label(notice, "Text", Place::fill(12.0f), "", 36.0f, kNoticeText);
  sc->noticeBand = notice;
  // Hidden until there is something to say; the controller holds both the band and its text.
  notice->setActive(false);
  return root;
}

GameObject* rateUsOverlay(Scene& scene, const Template&) {
  GameObject* root = canvas(scene, "RateUs", kRateUsOrder, true);
  // It opens as the hub returns from the game-over panel, whose controls sat where RATE and
  // LATER are.
  GameObject* panel = dialog(root, 780.0f, 800.0f, "ENJOYING IT?", 0.0f, kReplacingArmSeconds);
  auto* rc = root->addComponent<RateUsController>();
  // Five stars of 100 at steps of 120 run from -290 to 290, well inside the panel's half width of
  // 390.
  for (int i = 0; i < 5; ++i)
    image(panel, "Star" + std::to_string(i),
          Place::centre(-240.0f + 120.0f * float(i), 120.0f, 100.0f, 100.0f), art().star, kGold);
  label(panel, "Ask", Place::centre(0.0f, 10.0f, 700.0f, 80.0f), "Tell us with a rating!", 44.0f,
        kPale);
  button(panel, "Rate", Place::centre(0.0f, -125.0f, 500.0f, 130.0f), PanelKind::Gold, kWhite,
         "RATE", 60.0f, call(rc, &RateUsController::onRateClick));
  // Back means later here, so leaving the panel that way does not count as a click on RATE.
  button(panel, "Later", Place::centre(0.0f, -270.0f, 500.0f, 110.0f), PanelKind::Blue, kWhite,
         "LATER", 48.0f, call(rc, &RateUsController::onClose))
      ->back = true;
  return root;
}

GameObject* tutorialOverlay(Scene& scene, const Template&) {
  const Art& a = art();
  GameObject* root = canvas(scene, "Tutorial", kTutorialOrder, true);
  auto* tut = root->addComponent<Tutorial>();
  // Lighter than the dialogs' dim: at 0.45 more than half of the picture behind stays visible
  // during the lesson.
  blocker(root, "Dim", Color{0.02f, 0.02f, 0.08f, 0.45f});
  GameObject* screen =
      &image(root, "Screen", Place::centre(0.0f, 140.0f, 640.0f, 720.0f), PanelKind::Dark)
           ->gameObject();
  auto* clip = screen->addComponent<TutorialClip>();
  image(screen, "Enemy", Place::centre(120.0f, 170.0f, 150.0f, 150.0f), a.enemySheets[0][3]);
  // Taken as the first child, so the enemy image must stay the first thing put on the screen.
  clip->enemy = screen->child(0)->getComponent<platform::RectTransform>();
  clip->orb = image(screen, "Orb", Place::centre(0.0f, -150.0f, 90.0f, 90.0f), a.orb,
                    Color::rgba8(140, 220, 255))
                  ->getComponent<platform::RectTransform>();
  // Starts fully transparent, with an alpha of 0. The clip gets the image itself, not just its
  // rectangle as for the orb and the hand, so it can change the colour too. The hand is made after
  // it and draws over it.
  clip->pressRing = image(screen, "Ring", Place::centre(0.0f, -150.0f, 60.0f, 60.0f), a.upgradeRing,
                          Color{1, 1, 1, 0});
  clip->hand = image(screen, "Hand", Place::centre(30.0f, -195.0f, 130.0f, 130.0f), a.hand)
                   ->getComponent<platform::RectTransform>();
  tut->player = clip;
  // One caption and one clip number are added per entry of CAPTIONS, so texts and videos keep the
  // same length and index. The captions lie on top of one another at the same spot, and only the
  // first starts active.
  for (size_t i = 0; i < Tutorial::CAPTIONS.size(); ++i) {
    auto* t =
        label(root, "Caption" + std::to_string(i), Place::centre(0.0f, 560.0f, 1000.0f, 100.0f),
              Tutorial::CAPTIONS[i], 50.0f, kWhite);
    GameObject* o = &t->gameObject();
    // A group of its own lets one caption fade without touching the others.
    o->addComponent<platform::CanvasGroup>();
    addFadeAnimationTrigger(*o);
    o->setActive(i == 0);
    tut->texts.push_back(o);
    tut->videos.push_back(int32_t(i));
  }
  auto* next = button(root, "Next", Place::centre(0.0f, -520.0f, 480.0f, 140.0f), PanelKind::Green,
                      kWhite, "GOT IT", 60.0f, call(tut, &Tutorial::showNextPart));
  GameObject* action = &next->gameObject();
  // Prepared for fading like the captions, but the button starts hidden, so the lesson cannot be
  // dismissed before the tutorial shows it.
  action->addComponent<platform::CanvasGroup>();
  tut->hintAnimator = addFadeAnimationTrigger(*action);
  action->setActive(false);
  tut->action = action;
  return root;
}

// Asked before the game closes from the hub; staying is the first choice and the back one.
GameObject* quitOverlay(Scene& scene, const Template&) {
  GameObject* root = canvas(scene, "Quit", kQuitOrder, true);
  GameObject* panel = dialog(root, 760.0f, 640.0f, "QUIT?");
  auto* qc = root->addComponent<QuitController>();
  label(panel, "Note", Place::centre(0.0f, 110.0f, 680.0f, 80.0f), "Everything is saved.", 44.0f,
        kPale);
  auto* stay = button(panel, "Stay", Place::centre(0.0f, -40.0f, 520.0f, 140.0f), PanelKind::Green,
                      kWhite, "KEEP PLAYING", 56.0f, call(qc, &QuitController::onStay));
  // With the first focus and back both on this button, quitting by keyboard or pad takes a
  // deliberate move to the other one.
  stay->back = true;
  stay->focusFirst = true;
  button(panel, "Quit", Place::centre(0.0f, -220.0f, 520.0f, 130.0f), PanelKind::Blue, kWhite,
         "QUIT", 52.0f, call(qc, &QuitController::onQuit));
  return root;
}

// The energy paid for a battle rises from the play control and fades.
GameObject* energyEffect(Scene& scene, const Template&) {
  GameObject* root = canvas(scene, "Energy", kEnergyEffectOrder, true);
  GameObject* o = element(root, "Spend", Place::at({0.5f, 0.0f}, 0.0f, 820.0f, 300.0f, 100.0f));
  image(o, "Icon", Place::at({0.0f, 0.5f}, 40.0f, 0.0f, 80.0f, 80.0f), art().energyIcon);
  // The amount is fixed text, so it has to be kept in step with Energy::BATTLE_COST by hand.
  label(o, "Amount", Place::at({0.0f, 0.5f}, 130.0f, 0.0f, 160.0f, 90.0f), "-2", 70.0f, kGold,
        UIText::Align::Left);
  // The group lets the icon and the amount fade as one.
  o->addComponent<platform::CanvasGroup>();
  auto* rise = o->addComponent<RiseAndFade>();
  rise->seconds = 0.9f;
  root->addComponent<DestroyEvent>();
  // Lasts 0.1 seconds longer than the 0.9 of the rise, so the fade can finish first. A longer rise
  // needs a longer lifetime.
  root->addComponent<EffectLifetime>()->realSeconds = 1.0f;
  return root;
}

}  // namespace

// Passes the builder functions, not finished overlays. buildGameScene calls this before it
// activates the controllers, so the paths are known by the time they start.
void registerOverlayTemplates(Scene& scene) {
  auto& r = scene.resources();
  r.addTemplate(resource_paths::PAUSE, pauseOverlay);
  r.addTemplate(resource_paths::REVIVE, reviveOverlay);
  r.addTemplate(resource_paths::GAMEOVER, gameoverOverlay);
  r.addTemplate(resource_paths::EARNINGS, earningsOverlay);
  r.addTemplate(resource_paths::SETTINGS, settingsOverlay);
  r.addTemplate(resource_paths::RATE_US, rateUsOverlay);
  r.addTemplate(resource_paths::TUTORIAL, tutorialOverlay);
  r.addTemplate(resource_paths::ENERGY, energyEffect);
  r.addTemplate(resource_paths::QUIT, quitOverlay);
}

}  // namespace nimbrel::layout
