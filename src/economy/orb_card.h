#pragma once

#include "economy/card.h"

namespace nimbrel {

/// The orb's card: its value is the damage of one orb hit.
class OrbCard : public Card {
 public:
  /// Starts with the settings of its kind; the layout may change them.
  OrbCard();
  void calcValue() override;

 protected:
  int64_t rawValueAt(int32_t atLevel) const override;
};

}  // namespace nimbrel
