#pragma once

#include "economy/card.h"

namespace nimbrel {

/// The offline-earnings card: its value is the money earned per whole minute away.
class EarningsCard : public Card {
 public:
  /// Starts with the settings of its kind; the layout may change them.
  EarningsCard();
  void calcValue() override;

 protected:
  int64_t rawValueAt(int32_t atLevel) const override;
};

}  // namespace nimbrel
