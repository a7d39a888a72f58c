#include "economy/card.h"

#include <cmath>
#include <limits>

#include "common/numbers.h"
#include "economy/data.h"
#include "economy/letter_notation_system.h"
#include "economy/money.h"
#include "economy/nearest_flooring_system.h"
#include "economy/save_keys.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "platform/store/settings_store.h"

namespace nimbrel {

namespace {
// The next level's price: (priceCoeff ^ (slope * (level + start)) + floor) * markup, rounded
// down to what the card shows.
constexpr double kPriceCurveSlope = 0.3;   // exponent per level
constexpr int64_t kPriceCurveStart = 200;  // the curve's level at the card's level 0
constexpr double kPriceFloor = 100.0;      // coins added at every level
constexpr double kPriceMarkup = 1.05;      // on the whole sum
}  // namespace

void Card::resetStatics() {
  cards.clear();
}

void Card::findAll() {
  cards.clear();
  for (Card* card : platform::scene().findObjectsOfType<Card>()) cards.emplace_back(card);
}

void Card::loadAll() {
  for (auto& card : cards)
    if (card) card->load();
}

void Card::refreshAll() {
  for (auto& card : cards)
    if (card) card->refreshAvailability();
}

void Card::load() {
  loadValue();
  loadPrice();
  refreshValues();
}

void Card::loadValue() {
  auto& store = platform::store();
  value = store.getLong(cardType, 0);
  level = store.getInt(levelKey(), 0);
}

void Card::loadPrice() {
  if (level < MAX_LEVEL) calcPrice();
}

void Card::calcPrice() {
  // The sum is an int32 in the formula; widening keeps a corrupt stored level from overflowing.
  const double exponent = kPriceCurveSlope * static_cast<double>(int64_t{level} + kPriceCurveStart);
  const double raw = (std::pow(priceCoeff, exponent) + kPriceFloor) * kPriceMarkup;
  price = toInt64Saturated(NearestFlooringSystem::Floor(raw));
}

void Card::calcValue() {
  value = toInt64Saturated(NearestFlooringSystem::Floor(static_cast<double>(value)));
}

int64_t Card::valueAt(int32_t atLevel) const {
  return toInt64Saturated(NearestFlooringSystem::Floor(static_cast<double>(rawValueAt(atLevel))));
}

void Card::refreshValues() {
  if (level < MAX_LEVEL && priceField)
    priceField->setText(LetterNotationSystem::FormatNumber(static_cast<double>(price),
                                                           LetterNotationSystem::SHOWN_DECIMALS));
  if (valueField)
    valueField->setText(LetterNotationSystem::FormatNumber(static_cast<double>(value),
                                                           LetterNotationSystem::SHOWN_DECIMALS));
}

bool Card::isAvailable() const {
  // A price never worked out (NOT_LOADED) would pay the buyer.
  return price >= 0 && Data::money >= price && level < MAX_LEVEL;
}

void Card::refreshAvailability() {
  const bool unavailable = !isAvailable();
  const bool maxed = level > MAX_LEVEL - 1;
  if (blocker) blocker->setActive(unavailable);
  if (hint) hint->setActive(!unavailable);
  if (priceField)
    if (platform::GameObject* priceBox = priceField->gameObject().parent())
      priceBox->setActive(!maxed);
  if (maxHint) maxHint->setActive(maxed);
}

void Card::saveValues() {
  auto& store = platform::store();
  store.setLong(cardType, value);
  store.setInt(levelKey(), level);
  store.save();
}

void Card::onPurchase() {
  // Whatever reaches this (a touch that got past the blocker, a built-in player, a tool), a
  // balance that does not cover the price buys nothing and leaves no debt.
  if (!isAvailable()) return;
  // A missing effect is a programming error: it fails here, before anything is paid.
  const platform::TemplatePtr effect = scene().resources().templateAt(UPGRADE_EFFECT);
  // Payment, level, value and what the upgrade handlers change are kept all or none.
  platform::SettingsBatch batch(platform::store());
  if (Money::I) Money::I->subtract(price, true);
  if (level < std::numeric_limits<int32_t>::max()) ++level;
  calcValue();
  calcPrice();
  // The upgrade handlers read the new level from the store.
  saveValues();
  refreshValues();
  refreshAll();
  scene().instantiate(*effect, &gameObject());
  if (platform::Haptics* haptics = platform::haptics())
    haptics->play(platform::HapticPattern::MediumImpact);
  // A handler may change the list; fire the calls as they were when the purchase began.
  const auto handlers = upgradeEvent;
  for (const auto& handler : handlers)
    if (handler) handler();
}

std::string Card::levelKey() const {
  return cardType + save_keys::LEVEL_SUFFIX;
}

}  // namespace nimbrel
