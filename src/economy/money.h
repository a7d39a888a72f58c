#pragma once

#include <cstdint>
#include <string>

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// Changes, saves and shows the money balance.
class Money : public platform::Component {
 public:
  platform::Ref<platform::UIText> moneyField;

  inline static platform::Ref<Money> I;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// Adds amount (of either sign) to the balance and saves it; redraws the label if asked.
  void add(int64_t amount, bool needRefresh);
  /// Takes amount off the balance, which may go below 0, and saves it; redraws if asked.
  void subtract(int64_t amount, bool needRefresh);
  /// Sets the balance from decimal text; text that is not an int64 changes nothing.
  void set(const std::string& amount);
  void load();
  void save();
  /// Shows the balance in letter notation.
  void refresh();
  static int64_t getValue();

  void awake() override;
};

}  // namespace nimbrel
