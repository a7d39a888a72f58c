/*
 * Changes the balance in Data::money, which this component shares with other code rather than
 * holding itself. Each change is saved before any label is redrawn, so skipping the redraw never
 * skips the save.
 */
#include "economy/money.h"

#include "common/saturating_math.h"
#include "economy/card.h"
#include "economy/data.h"
#include "economy/decimal_parse.h"
#include "economy/letter_notation_system.h"
#include "economy/save_keys.h"
#include "platform/scene/services.h"

namespace nimbrel {

void Money::resetStatics() {
  I.reset();
}

void Money::awake() {
  if (!I) I = this;
}

void Money::add(int64_t amount, bool needRefresh) {
  // Saturation holds the sum at the int64 limit, where a plain addition could overflow.
  Data::money = addSaturated(Data::money, amount);
  save();
  if (needRefresh) refresh();
}

void Money::subtract(int64_t amount, bool needRefresh) {
  Data::money = subtractSaturated(Data::money, amount);
  save();
  if (needRefresh) refresh();
}

void Money::set(const std::string& amount) {
  const auto parsed = parseDecimal<int64_t>(amount);
  if (!parsed) return;
  Data::money = *parsed;
  save();
  refresh();
  // Only set redraws the cards as well; add and subtract do not.
  Card::refreshAll();
}

void Money::load() {
  Data::money = platform::store().getLong(save_keys::MONEY, 0);
}

void Money::save() {
  auto& store = platform::store();
  store.setLong(save_keys::MONEY, Data::money);
  store.save();
}

void Money::refresh() {
  if (moneyField)
    moneyField->setText(LetterNotationSystem::FormatNumber(static_cast<double>(Data::money),
                                                           LetterNotationSystem::SHOWN_DECIMALS));
}

int64_t Money::getValue() {
  return Data::money;
}

}  // namespace nimbrel
