#pragma once

#include "economy/card.h"

namespace nimbrel {

/// The hero's card: its value goes up by one per level and shows as plain digits.
class HeroCard : public Card {
 public:
  /// Starts with the settings of its kind; the layout may change them.
  HeroCard();
  void calcValue() override;
  void refreshValues() override;

 protected:
  int64_t rawValueAt(int32_t atLevel) const override;
};

}  // namespace nimbrel
