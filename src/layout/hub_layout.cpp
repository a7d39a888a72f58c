/*
 * Builds what the player sees between battles: the economy components, the main canvas with its
 * top bar, level bar and play control, and a second canvas with the upgrade cards. The code mostly
 * wires rather than computes: it creates texts and images, then stores pointers to them in the
 * components that update them. Callbacks test a Ref or a singleton pointer before use, since a
 * target may be gone by the time they run. What later steps need, such as the play button and the
 * refusal animator, leaves through SceneRoots.
 */
#include <cmath>
#include <string>

#include "animation/count_up.h"
#include "animation/fade_animation.h"
#include "animation/nudge.h"
#include "animation/ui_world_anchor.h"
#include "art/art.h"
#include "economy/card.h"
#include "economy/card_settings.h"
#include "economy/data.h"
#include "economy/earnings.h"
#include "economy/earnings_card.h"
#include "economy/energy.h"
#include "economy/hero_card.h"
#include "economy/letter_notation_system.h"
#include "economy/level.h"
#include "economy/level_bar.h"
#include "economy/money.h"
#include "economy/orb_card.h"
#include "flow/app.h"
#include "flow/card_face.h"
#include "flow/coin_target.h"
#include "flow/energy_wait.h"
#include "hero/orb.h"
#include "hero/vantor.h"
#include "layout/layout_parts.h"
#include "layout/ui_builder.h"

namespace nimbrel::layout {

using platform::Color;
using platform::GameObject;
using platform::Ref;
using platform::UIText;
using platform::Vec2;

namespace {

const Color kGold = Color::rgba8(255, 214, 92);
const Color kPale = Color::rgba8(200, 214, 255);

// Coins collected in the hub fly to its money counter, wherever the layout puts it.
void coinTarget(platform::Scene& scene, platform::UIImage* icon) {
  GameObject* o = scene.createObject("HubCoinTarget");
  // No pointer to this object is kept in SceneRoots, unlike the battle's coin target; the tag is
  // its handle for other code.
  o->setTag(kCoinCounterTag);
  auto* anchor = o->addComponent<UiWorldAnchor>();
  anchor->target = icon->getComponent<platform::RectTransform>();
  anchor->z = -1.0f;
}

// CountUp is given a function that reads Data::money when called, not a copy of the amount, so it
// can follow later changes.
void countMoneyUp(UIText* field) {
  auto* count = field->gameObject().addComponent<CountUp>();
  count->field = field;
  count->value = [] { return Data::money; };
  count->format = [](double v) {
    // Floored so that the counter does not round up to a coin the player lacks: 999.7 is formatted
    // as 999, which does not look like enough for a price of 1000.
    return LetterNotationSystem::FormatNumber(std::floor(v), LetterNotationSystem::SHOWN_DECIMALS);
  };
}

// Pressing Play without the energy for it shakes the energy counter, flashes it red and says
// when the next unit comes.
platform::Animator* refusal(UIText* field, platform::UIImage* icon, EnergyWait* wait) {
  // Three parts share the text's object or act on it: Nudge is aimed at the number and its icon,
  // the Animator is what a caller triggers, and onChange joins the two. The animator is returned
  // so that it can reach App as energyRefusal.
  GameObject* o = &field->gameObject();
  auto* nudge = o->addComponent<Nudge>();
  nudge->targets = {field->getComponent<platform::RectTransform>(),
                    icon->getComponent<platform::RectTransform>()};
  nudge->text = field;
  auto* animator = o->addComponent<platform::Animator>();
  Ref<Nudge> self(nudge);
  Ref<EnergyWait> waitRef(wait);
  animator->onChange = [self, waitRef](platform::Animator&, const std::string& name) {
    // A change to a state of another name is ignored. The string has to match the name used by the
    // code that triggers the animator.
    if (name != "Refuse") return;
    if (self) self->start();
    if (waitRef) waitRef->show();
  };
  return animator;
}

// Right under the play control, where the eye is when Play is refused.
EnergyWait* energyWait(GameObject* canvas) {
  // With its lower edge at 574 and a height of 62 the strip ends at 636, just under the play
  // control at 640. The cards below end at 120 + 450 = 570, so there is no room for a taller strip
  // or card.
  GameObject* o =
      element(canvas, "EnergyWait", Place::at({0.5f, 0.0f}, 0.0f, 574.0f, 600.0f, 62.0f));
  image(o, "Back", Place::fill(), PanelKind::Dark, Color{1, 1, 1, 0.95f});
  auto* wait = o->addComponent<EnergyWait>();
  wait->field = label(o, "Text", Place::fill(4.0f), "", 40.0f, kPale);
  o->setActive(false);
  return wait;
}

// Fills in the text fields of Money and Energy, so both components must exist before this runs,
// and so must the strip that a refusal shows. The band is made first because later children draw
// over earlier ones.
void topBar(GameObject* canvas, Money* money, Energy* energy, SceneRoots& roots, EnergyWait* wait) {
  const Art& a = art();
  image(canvas, "TopBar", Place::topBand(150.0f), PanelKind::Dark, Color{1, 1, 1, 0.85f});
  auto* coin =
      image(canvas, "CoinIcon", Place::at({0.0f, 1.0f}, 40.0f, -25.0f, 100.0f, 100.0f), a.coinIcon);
  coinTarget(canvas->scene(), coin);
  money->moneyField = label(canvas, "Money", Place::at({0.0f, 1.0f}, 155.0f, -30.0f, 420.0f, 90.0f),
                            "0", 60.0f, kGold, UIText::Align::Left);
  countMoneyUp(money->moneyField.get());
  button(canvas, "Settings", Place::at({1.0f, 1.0f}, -25.0f, -20.0f, 110.0f, 110.0f), a.gear,
         Color{1, 1, 1, 1}, "", 0.0f, [] {
           if (App::I) App::I->onSettings();
         });
  auto* energyIcon = image(canvas, "EnergyIcon",
                           Place::at({0.5f, 1.0f}, 40.0f, -25.0f, 100.0f, 100.0f), a.energyIcon);
  energy->energyField =
      label(canvas, "Energy", Place::at({0.5f, 1.0f}, 200.0f, -30.0f, 200.0f, 90.0f), "100", 60.0f,
            Color{1, 1, 1, 1}, UIText::Align::Left);
  // The same box and size as the money beside it, so that both numbers share one baseline.
  GameObject* timer =
      element(canvas, "Timer", Place::at({0.5f, 1.0f}, 200.0f, -102.0f, 200.0f, 44.0f));
  // Energy gets the countdown's object as well as its text, so the timer can be shown or hidden as
  // a whole.
  energy->timer = timer;
  energy->timeField =
      label(timer, "Countdown", Place::fill(), "2:00", 36.0f, kPale, UIText::Align::Left);
  timer->setActive(false);
  roots.energyRefusal = refusal(energy->energyField.get(), energyIcon, wait);
}

void levelBar(GameObject* canvas) {
  GameObject* bar =
      element(canvas, "LevelBar", Place::at({0.5f, 1.0f}, 0.0f, -360.0f, 900.0f, 170.0f));
  auto* lb = bar->addComponent<LevelBar>();
  label(bar, "Title", Place::at({0.5f, 1.0f}, 0.0f, 60.0f, 600.0f, 60.0f), "LEVEL", 40.0f, kPale);
  for (int i = 0; i < 5; ++i) {
    // Slot 2 of 0 to 4 stands for the current level. Centres run from -360 to 360 in steps of 180,
    // so two outer slots of 110 are 70 apart, while the middle one of 150 leaves 50 on either
    // side.
    bool current = i == 2;
    float size = current ? 150.0f : 110.0f;
    auto* slot = image(bar, "Slot" + std::to_string(i),
                       Place::centre(-360.0f + 180.0f * float(i), 0.0f, size, size),
                       current ? PanelKind::SlotCurrent : PanelKind::Slot);
    // Both lists grow in the same pass, so one index names a slot and its number.
    lb->levels.push_back(&slot->gameObject());
    lb->levelFields.push_back(label(&slot->gameObject(), "Number", Place::fill(), "",
                                    current ? 62.0f : 44.0f, current ? Color{1, 1, 1, 1} : kPale));
  }
}

// What differs between the cards. Leaving mirror out of the braces, as the orb and income cards
// do, means that no SpriteMirror is added and the icon keeps the sprite given here.
struct CardLook {
  const char* title;
  CardFace::Kind kind;
  platform::SpritePtr icon;
  /// The world sprite the icon follows, if any.
  platform::SpriteRenderer* mirror = nullptr;
};

// The ship as the hero shows it: its skin follows the card's level.
platform::SpriteRenderer* heroShip() {
  // The ship is found by position, as child 2 of the hero, so reordering the hero's children
  // changes what the card mirrors. Without a hero or that child the result is null, and the card
  // falls back to the fixed icon.
  platform::GameObject* ship = Vantor::I ? Vantor::I->gameObject().child(2) : nullptr;
  return ship ? ship->getComponent<platform::SpriteRenderer>() : nullptr;
}

// Turns a bare card object into a visible, clickable one and gives Card and CardFace the widgets
// they update. Children draw in the order they are made, so moving a block here changes what
// covers what. The card is 320 wide and its neighbours' centres are 350 apart, which leaves a gap
// of 30; the hint sticks out by 22 and still fits in it.
void cardView(Card* card, const CardLook& look, float x) {
  const Art& a = art();
  GameObject* o = &card->gameObject();
  auto* rt = o->addComponent<platform::RectTransform>();
  rt->set({0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {x, 120.0f}, {320.0f, 450.0f});
  auto* img = o->addComponent<platform::UIImage>();
  img->sprite = panelSprite(PanelKind::Card, 320.0f, 450.0f);
  // The card's own image must take touches, or the Button on the same object would get no clicks
  // from the card's face.
  img->raycastTarget = true;
  Ref<Card> self(card);
  o->addComponent<platform::Button>()->onClick = [self] {
    if (self) self->onPurchase();
  };
  auto* face = o->addComponent<CardFace>();
  face->card = self;
  face->kind = look.kind;
  label(o, "Title", Place::at({0.5f, 1.0f}, 0.0f, -14.0f, 300.0f, 50.0f), look.title, 36.0f, kPale);
  auto* icon = image(o, "Icon", Place::at({0.5f, 1.0f}, 0.0f, -62.0f, 100.0f, 100.0f), look.icon);
  icon->preserveAspect = true;
  if (look.mirror) icon->gameObject().addComponent<SpriteMirror>()->source = look.mirror;
  card->valueField =
      label(o, "Value", Place::at({0.5f, 1.0f}, 0.0f, -164.0f, 300.0f, 64.0f), "", 54.0f);
  face->unitField =
      label(o, "Unit", Place::at({0.5f, 1.0f}, 0.0f, -226.0f, 300.0f, 36.0f), "", 27.0f, kPale);
  face->gainField = label(o, "Gain", Place::at({0.5f, 1.0f}, 0.0f, -266.0f, 304.0f, 44.0f), "",
                          26.0f, Color::rgba8(130, 255, 160));
  // Made before the price box, so that the price draws over the dimmed card and reads at a
  // glance; the blocker still takes every touch on the card, the price box takes none.
  card->blocker = &blocker(o, "Blocker", Color{0.05f, 0.05f, 0.12f, 0.55f})->gameObject();
  GameObject* priceBox =
      element(o, "PriceBox", Place::at({0.5f, 0.0f}, 0.0f, 25.0f, 280.0f, 90.0f));
  face->priceBack = image(priceBox, "Back", Place::fill(), PanelKind::Green);
  // The green plate is the sprite the price box already shows; the dark one is made at the same
  // 280 by 90, so the two can be swapped without a resize.
  face->buyablePlate = face->priceBack->sprite;
  face->lockedPlate = panelSprite(PanelKind::Dark, 280.0f, 90.0f);
  image(priceBox, "Coin", Place::at({0.0f, 0.5f}, 14.0f, 0.0f, 64.0f, 64.0f), a.coinIcon);
  card->priceField = label(priceBox, "Price", Place::at({0.0f, 0.5f}, 86.0f, 0.0f, 180.0f, 70.0f),
                           "", 46.0f, Color{1, 1, 1, 1}, UIText::Align::Left);
  // An up arrow on the card's corner: "this can be bought", not a play sign.
  card->hint = &image(o, "Hint", Place::at({1.0f, 1.0f}, 22.0f, 22.0f, 80.0f, 80.0f), a.upgrade)
                    ->gameObject();
  card->maxHint =
      &label(o, "Max", Place::at({0.5f, 0.0f}, 0.0f, 25.0f, 280.0f, 90.0f), "MAX", 56.0f, kGold)
           ->gameObject();
  // MAX fills the same 280 by 90 place as the price box, so the two must not show together; the
  // card starts with the price.
  card->maxHint->setActive(false);
}

void cards(platform::Scene& scene, GameObject* canvas, Earnings* earnings) {
  const Art& a = art();
  auto* hero = scene.createObject("HeroCard", canvas)->addComponent<HeroCard>();
  auto* orb = scene.createObject("OrbCard", canvas)->addComponent<OrbCard>();
  auto* earn = scene.createObject("EarningsCard", canvas)->addComponent<EarningsCard>();
  configureHeroCard(*hero);
  configureOrbCard(*orb);
  configureEarningsCard(*earn);
  cardView(hero, {"SHIP", CardFace::Kind::Ship, a.heroSkins.front(), heroShip()}, -350.0f);
  cardView(orb, {"ORB", CardFace::Kind::Orb, a.orb}, 0.0f);
  cardView(earn, {"INCOME", CardFace::Kind::Income, a.coinIcon}, 350.0f);
  // Looks the hero up when the event fires, so the callback needs no pointer from build time.
  // Earnings is reached through a captured Ref instead.
  hero->upgradeEvent.push_back([] {
    if (Vantor::I) Vantor::I->upgrade();
  });
  orb->upgradeEvent.push_back([] {
    if (Orb::I) Orb::I->upgrade();
  });
  Ref<Earnings> e(earnings);
  earn->upgradeEvent.push_back([e] {
    if (e) e->upgrade();
  });
}

}  // namespace

void buildHub(platform::Scene& scene, SceneRoots& roots) {
  // Kept on an object that is always active: the energy countdown and the focus handling of
  // energy and earnings must go on while a battle hides the hub.
  GameObject* economy = scene.createObject("Economy");
  // Made before the canvases because topBar and cards write into these components or capture them.
  auto* money = economy->addComponent<Money>();
  auto* energy = economy->addComponent<Energy>();
  auto* earnings = economy->addComponent<Earnings>();
  economy->addComponent<Level>();

  GameObject* hub = canvas(scene, "MainCanvas", kHubOrder);
  addFadeAnimation(*hub, 1, 2);
  EnergyWait* wait = energyWait(hub);
  topBar(hub, money, energy, roots, wait);
  levelBar(hub);
  label(hub, "Title", Place::at({0.5f, 1.0f}, 0.0f, -190.0f, 900.0f, 110.0f), "NIMBREL", 96.0f,
        Color{1, 1, 1, 0.95f});
  // The play control: big, labelled and right under the ship, where a newcomer looks first.
  auto* play = button(hub, "Play", Place::at({0.5f, 0.0f}, 0.0f, 640.0f, 560.0f, 160.0f),
                      PanelKind::Gold, Color{1, 1, 1, 1}, "", 0.0f, [] {
                        if (App::I) App::I->onPlayClick();
                      });
  // The caption sits 40 left of centre to make room for the cost. The icon ends 110 from the right
  // edge and the number's box starts at 40 + 60 = 100 from it, so they stand 10 apart.
  label(&play->gameObject(), "Caption", Place::at({0.5f, 0.5f}, -40.0f, 8.0f, 360.0f, 100.0f),
        "PLAY", 80.0f, Color::rgba8(60, 30, 0));
  image(&play->gameObject(), "Cost", Place::at({1.0f, 0.5f}, -110.0f, 0.0f, 60.0f, 60.0f),
        art().energyIcon);
  label(&play->gameObject(), "CostValue", Place::at({1.0f, 0.5f}, -40.0f, 0.0f, 60.0f, 70.0f),
        std::to_string(Energy::BATTLE_COST), 50.0f, Color::rgba8(60, 30, 0));
  play->focusFirst = true;
  roots.play = play;
  roots.mainCanvas = hub;

  GameObject* cardCanvas = canvas(scene, "CardCanvas", kCardOrder);
  addFadeAnimation(*cardCanvas, 3, 4);
  cards(scene, cardCanvas, earnings);
  roots.cardCanvas = cardCanvas;
}

}  // namespace nimbrel::layout
