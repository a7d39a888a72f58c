#include "animation/fade_animation.h"
#include "animation/ui_world_anchor.h"
#include "art/art.h"
#include "battle/clickable_area.h"
#include "flow/game_controller.h"
#include "flow/hit_point_labels.h"
#include "hero/progress_bar.h"
#include "hero/vantor.h"
#include "layout/layout_parts.h"
#include "layout/ui_builder.h"

namespace nimbrel::layout {

using platform::Color;
using platform::GameObject;
using platform::UIText;

namespace {

const Color kGold = Color::rgba8(255, 214, 92);

// Children in the order the bar expects: 1 the fill, 2 and 3 the level badges.
void progressBar(GameObject* canvas) {
  const Art& a = art();
  GameObject* bar =
      element(canvas, "ProgressBar",
              Place::at({0.5f, 1.0f}, 0.0f, -70.0f, float(ProgressBar::BAR_WIDTH), 90.0f));
  auto* pb = bar->addComponent<ProgressBar>();
  // Opaque, like every plate of the battle's heads-up display: an enemy passing under it must
  // not show through the numbers.
  image(bar, "Track",
        Place{{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-40.0f, 44.0f}}, a.barBack,
        Color::rgba8(30, 30, 80));
  auto* fill = image(bar, "Fill", Place::at({0.0f, 0.5f}, 80.0f, 0.0f, 0.0f, 30.0f), a.barFill,
                     Color::rgba8(255, 200, 70));
  pb->progress = fill->getComponent<platform::RectTransform>();
  for (int i = 0; i < 2; ++i) {
    platform::Vec2 anchor{i == 0 ? 0.0f : 1.0f, 0.5f};
    auto* badge = image(bar, i == 0 ? "CurrentLevel" : "NextLevel",
                        Place::at(anchor, 0.0f, 0.0f, 100.0f, 90.0f), PanelKind::Badge,
                        i == 0 ? Color{1, 1, 1, 1} : Color{0.75f, 0.8f, 1.0f, 1.0f});
    badge->gameObject().addComponent<BadgeFitter>();
    label(&badge->gameObject(), "Level", Place::fill(), i == 0 ? "1" : "2", 50.0f);
  }
  // The panel face is glassy: a solid base inside its rounded edge keeps enemies out of sight.
  image(canvas, "MoneyBase", Place::at({0.5f, 1.0f}, 0.0f, -168.0f, 310.0f, 84.0f), nullptr,
        Color::rgba8(14, 14, 36));
  image(canvas, "MoneyPlate", Place::at({0.5f, 1.0f}, 0.0f, -160.0f, 330.0f, 100.0f),
        PanelKind::Dark);
  pb->moneyField =
      label(canvas, "BattleMoney",
            Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}, {-50.0f, -175.0f}, {420.0f, 70.0f}},
            "0", 52.0f, kGold, UIText::Align::Left);
}

}  // namespace

void buildBattle(platform::Scene& scene, SceneRoots& roots) {
  const Art& a = art();
  GameObject* battle = canvas(scene, "GameCanvas", kBattleOrder);
  addFadeAnimation(*battle, 1, 2);
  battle->addComponent<HitPointLabels>();
  // The play area comes first so that every control drawn over it gets its touches.
  auto* area = image(battle, "PlayArea", Place::fill(), nullptr, Color{0, 0, 0, 0}, true);
  area->gameObject().addComponent<ClickableArea>();
  roots.playArea = &area->gameObject();

  progressBar(battle);
  auto* coin = image(battle, "CoinIcon", Place::at({0.5f, 1.0f}, -100.0f, -175.0f, 70.0f, 70.0f),
                     a.coinIcon);
  GameObject* coinTarget = scene.createObject("CoinTarget");
  auto* anchor = coinTarget->addComponent<UiWorldAnchor>();
  anchor->target = coin->getComponent<platform::RectTransform>();
  roots.coinIcon = coinTarget;

  GameObject* footer = element(battle, "Footer", Place::bottomBand(170.0f, 20.0f));
  auto* pause = button(footer, "Pause", Place::at({0.0f, 0.5f}, 30.0f, 0.0f, 130.0f, 130.0f),
                       a.pause, Color{1, 1, 1, 1}, "", 0.0f, [] {
                         if (GameController::I) GameController::I->onPause();
                       });
  pause->back = true;  // Escape and a pad's B pause the battle
  auto* boost = button(footer, "Boost", Place::at({1.0f, 0.5f}, -30.0f, 0.0f, 130.0f, 130.0f),
                       a.boost, Color{1, 1, 1, 1}, "", 0.0f, [] {
                         if (GameController::I) GameController::I->OnBoostClick();
                       });
  // Shown from level 10 on; the controller switches it together with the pause control.
  boost->gameObject().setActive(false);
  roots.footer = {&pause->gameObject(), &boost->gameObject()};
  roots.boostIcon = boost->getComponent<platform::UIImage>();

  GameObject* hp =
      element(battle, "HitPoints", Place::at({0.5f, 0.0f}, 0.0f, 200.0f, 520.0f, 40.0f));
  image(hp, "Back", Place::fill(-6.0f), a.barBack, Color::rgba8(30, 30, 80));
  auto* hpFill = image(hp, "Bar", Place::at({0.0f, 0.5f}, 0.0f, 0.0f, 520.0f, 25.0f), a.hpFill,
                       Color::rgba8(90, 230, 120));
  if (Vantor::I) Vantor::I->healthBar = hpFill->getComponent<platform::RectTransform>();
  battle->setActive(false);
  roots.gameCanvas = battle;

  GameObject* block = canvas(scene, "BlockerCanvas", kBlockerOrder);
  blocker(block, "Blocker", Color{0, 0, 0, 0});
  block->setActive(false);
  roots.blockerCanvas = block;
}

}  // namespace nimbrel::layout
