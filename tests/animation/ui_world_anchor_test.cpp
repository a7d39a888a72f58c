/*
 * Checks that the icon on the ship's card shows the skin belonging to the stored ship level, both
 * at start and after a purchase. Sprites are compared by pointer with the shared art table.
 */
#include <gtest/gtest.h>

#include "art/art.h"
#include "hero/vantor.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/ui.h"
#include "support/game_world.h"

namespace nimbrel {
namespace {

using testing::GameWorld;

// Gives null if the card, its icon or the image is missing, so a test can report that instead of
// crashing.
platform::SpritePtr shipCardIcon(GameWorld& w) {
  platform::GameObject* card = w.find("HeroCard");
  platform::GameObject* icon = card ? card->find("Icon") : nullptr;
  auto* img = icon ? icon->getComponent<platform::UIImage>() : nullptr;
  return img ? img->sprite : nullptr;
}

struct SkinCase {
  int vantorLevel;
  size_t skin;
};

class ShipCardIcon : public ::testing::TestWithParam<SkinCase> {};

TEST_P(ShipCardIcon, ShowsTheSkinOfTheShipsLevel) {
  GameWorld w;
  // Stored before start, so the game comes up at this level.
  w.store.setInt("VantorLevel", GetParam().vantorLevel);
  w.store.save();
  w.start();
  w.frames(2);
  ASSERT_NE(shipCardIcon(w), nullptr);
  EXPECT_EQ(shipCardIcon(w), layout::art().heroSkins.at(GetParam().skin));
}

// Levels 199 and 300 expect the same skin, so the index must stop growing.
INSTANTIATE_TEST_SUITE_P(Levels, ShipCardIcon,
                         ::testing::Values(SkinCase{1, 0}, SkinCase{5, 1}, SkinCase{14, 2},
                                           SkinCase{199, 39}, SkinCase{300, 39}));

TEST(ShipCardIcon, ChangesWhenAPurchaseChangesTheSkin) {
  GameWorld w;
  // One below level 5, where the cases above expect skin 1, so a single purchase changes the skin.
  w.store.setInt("VantorLevel", 4);
  w.store.setLong("Money", 1000000);
  w.store.save();
  w.start();
  w.waitForInput();
  const platform::SpritePtr before = shipCardIcon(w);
  w.tap(*w.find("HeroCard"));
  w.frames(1);
  EXPECT_NE(shipCardIcon(w), before);
  EXPECT_EQ(shipCardIcon(w), layout::art().heroSkins.at(1));
}

}  // namespace
}  // namespace nimbrel
