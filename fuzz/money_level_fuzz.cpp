// The texts Money.set and Level.set take: their parse against a plain reading of the rule, then
// the real calls on a small scene with an in-memory store.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "economy/card.h"
#include "economy/data.h"
#include "economy/decimal_parse.h"
#include "economy/letter_notation_system.h"
#include "economy/level.h"
#include "economy/level_bar.h"
#include "economy/money.h"
#include "fuzz_check.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"
#include "platform/store/memory_settings_store.h"

namespace {

using namespace nimbrel;

// White space around, one optional sign, then one or more decimal digits, within T's range.
template <class T>
std::optional<T> reference(std::string_view text) {
  // The set is fixed whatever the locale: a blank and the codes 9 to 13, tab to carriage return.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude is gathered unsigned, so a negative text may go one further: for int32_t the
  // limit is 2147483648 after a minus and 2147483647 otherwise.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<T>::max()) + 1
                                  : uint64_t(std::numeric_limits<T>::max());
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = uint64_t(c - '0');
    // Tested before the multiplication, so value never passes limit or wraps. With int32_t and
    // 214748364 so far, a 7 gives 2147483640 / 10 = 214748364 and is taken, while an 8 gives
    // 214748363 and is refused.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // A minus before zero reads as plain 0; that needs its own case below because value - 1 would
  // wrap.
  if (!negative) return T(value);
  // The most negative value has no positive twin: take one off before negating.
  return value == 0 ? T(0) : T(-T(value - 1) - 1);
}

// Neither is zero, so a refused text that cleared the value would be noticed.
constexpr int64_t kMoneyBefore = 777;
constexpr int32_t kLevelBefore = 42;

// The scene is given the store's address, so the store is declared first and, as members go in
// reverse order, destroyed last.
struct SmallHub {
  platform::MemorySettingsStore store;
  platform::Scene scene{platform::Services{.store = &store}};
  platform::UIText* moneyField = nullptr;
  LevelBar* bar = nullptr;

  // The statics outlive one input, so they are reset before the starting values go in and again in
  // the destructor; otherwise one text's result could reach the next.
  SmallHub() {
    scene.makeCurrent();
    Data::resetStatics();
    Money::resetStatics();
    Card::resetStatics();
    Data::money = kMoneyBefore;
    Data::gameLevel = kLevelBefore;
    platform::GameObject* hub = scene.createObject("Hub");
    moneyField = scene.createObject("MoneyField", hub)->addComponent<platform::UIText>();
    hub->addComponent<Money>()->moneyField = moneyField;
    bar = scene.createObject("LevelBar", hub)->addComponent<LevelBar>();
    // checkLevelSet counts on this order: slot 2 shows the level held and slot 0 the number two
    // below it.
    for (int i = 0; i < 5; ++i) {
      platform::GameObject* slot = scene.createObject("Slot" + std::to_string(i), hub);
      bar->levels.push_back(slot);
      bar->levelFields.push_back(slot->addComponent<platform::UIText>());
    }
  }
  ~SmallHub() {
    Money::resetStatics();
    Card::resetStatics();
    Data::resetStatics();
  }
};

void checkParse(const std::string& text) {
  FUZZ_CHECK(parseDecimal<int64_t>(text) == reference<int64_t>(text));
  FUZZ_CHECK(parseDecimal<int32_t>(text) == reference<int32_t>(text));
}

// The expectation comes from reference, not parseDecimal, so the parser does not vouch for itself
// here.
void checkMoneySet(const std::string& text) {
  SmallHub hub;
  const std::optional<int64_t> amount = reference<int64_t>(text);
  Money::I->set(text);
  if (!amount) {
    FUZZ_CHECK(Data::money == kMoneyBefore);
    FUZZ_CHECK(!hub.store.hasKey("Money"));
    FUZZ_CHECK(hub.moneyField->text.empty());
    return;
  }
  FUZZ_CHECK(Data::money == *amount);
  FUZZ_CHECK(hub.store.getLong("Money", kMoneyBefore) == *amount);
  FUZZ_CHECK(hub.moneyField->text == LetterNotationSystem::FormatNumber(double(*amount), 3));
}

void checkLevelSet(const std::string& text) {
  SmallHub hub;
  const std::optional<int32_t> level = reference<int32_t>(text);
  Level::set(text);
  if (!level) {
    FUZZ_CHECK(Data::gameLevel == kLevelBefore);
    FUZZ_CHECK(!hub.store.hasKey("GameLevel"));
    return;
  }
  // Out-of-range levels part in two: -5 fits int32_t and is held as 1, but 3000000000 does not
  // parse and leaves the level at 42.
  const int32_t held = std::clamp(*level, 1, Level::MAX_LEVEL);
  FUZZ_CHECK(Data::gameLevel == held);
  FUZZ_CHECK(hub.store.getInt("GameLevel") == held);
  FUZZ_CHECK(hub.bar->levelFields[2]->text == std::to_string(held));
  FUZZ_CHECK(hub.bar->levelFields[0]->text == std::to_string(held - 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nimbrel::platform::Log::setQuiet(true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkParse(text);
  checkMoneySet(text);
  checkLevelSet(text);
  return 0;
}
