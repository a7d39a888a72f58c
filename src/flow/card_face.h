#pragma once

#include <cstdint>
#include <string>

#include "economy/card.h"
#include "platform/base/image.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// What a card tells beside its value: what the value is counted in, what the next purchase
/// brings, and a price that reads as out of reach when it is.
class CardFace : public platform::Component {
 public:
  enum class Kind { Ship, Orb, Income };

  platform::Ref<Card> card;
  Kind kind = Kind::Orb;
  platform::Ref<platform::UIText> unitField;
  platform::Ref<platform::UIText> gainField;
  /// The price box's plate: one look while the card can be bought, another while it cannot.
  platform::Ref<platform::UIImage> priceBack;
  platform::SpritePtr buyablePlate;
  platform::SpritePtr lockedPlate;
  platform::Color buyablePrice{1, 1, 1, 1};
  platform::Color lockedPrice = platform::Color::rgba8(255, 110, 110);

  /// What the card's value is counted in.
  static std::string unitText(Kind kind);
  /// What buying the next level adds, in the card's own notation; empty at the last level.
  static std::string gainText(const Card& card, Kind kind);

  /// Redraws the unit, the gain and the price's look from the card as it is now.
  void refresh();
  void update() override;

 private:
  int32_t shownLevel_ = Card::NOT_LOADED - 1;
  int shownAvailable_ = -1;
};

}  // namespace nimbrel
