#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/resource_paths.h"
#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// An upgrade card of the hub: a level, the value it gives and the price of the next level.
class Card : public platform::Component {
 public:
  static constexpr int32_t MAX_LEVEL = 1000;
  static constexpr const char* UPGRADE_EFFECT = resource_paths::CARD_UPGRADE_EFFECT;

  /// The store key of the value; the level is kept under cardType + "Level".
  std::string cardType;
  double valueCoeff = 0.0;
  double priceCoeff = 0.0;
  platform::Ref<platform::UIText> valueField;
  /// Its parent object is the card's price box.
  platform::Ref<platform::UIText> priceField;
  platform::Ref<platform::GameObject> blocker;
  platform::Ref<platform::GameObject> maxHint;
  platform::Ref<platform::GameObject> hint;
  /// Called in order after each purchase, once the new level is saved.
  std::vector<std::function<void()>> upgradeEvent;

  /// What value, level and price hold until load().
  static constexpr int32_t NOT_LOADED = -2;
  int64_t value = NOT_LOADED;
  int32_t level = NOT_LOADED;
  int64_t price = NOT_LOADED;

  inline static std::vector<platform::Ref<Card>> cards;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// Call at start-up: collects every active card of the scene.
  static void findAll();
  /// Loads and draws every collected card, in order.
  static void loadAll();
  /// Shows on every collected card whether it can be bought.
  static void refreshAll();

  /// For the buy control: pays and levels up; does nothing while the card is not available.
  void onPurchase();
  void load();
  /// True while the balance covers the price and the card is below the last level.
  bool isAvailable() const;
  void refreshAvailability();
  void loadValue();
  void loadPrice();
  void calcPrice();
  /// Floors value; each kind computes its raw value first and then calls this.
  virtual void calcValue();
  /// What calcValue() gives at atLevel, leaving the card as it is: what a purchase would bring.
  int64_t valueAt(int32_t atLevel) const;
  /// Writes the value and price labels.
  virtual void refreshValues();
  void saveValues();

 protected:
  std::string levelKey() const;
  /// The kind's formula before flooring; the base has none and keeps the current value.
  virtual int64_t rawValueAt(int32_t /*atLevel*/) const { return value; }
};

}  // namespace nimbrel
