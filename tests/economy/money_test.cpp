/*
 * These tests drive Money through its public calls and compare the three places a balance can be
 * seen: Data::money in memory, the stored MONEY value and the text of moneyField. The fixture
 * gives each test one Money on an object in the scene, with a label wired in as its field. Changes
 * to the balance are expected to reach the store in the same call, while the label follows only on
 * request or after set.
 */
#include "economy/money.h"

#include <gtest/gtest.h>

#include <limits>

#include "economy/data.h"
#include "economy/orb_card.h"
#include "economy/save_keys.h"
#include "economy_fixture.h"

namespace nimbrel {
namespace {

class MoneyTest : public test::EconomyTest {
 protected:
  MoneyTest() {
    money = scene.createObject("Money")->addComponent<Money>();
    money->moneyField = label("MoneyField");
  }
  std::string shown() const { return money->moneyField->text; }
  Money* money;
};

// The fixture's constructor has already made one Money, so the one added here is the second. It
// must not take over Money::I.
TEST_F(MoneyTest, TheFirstMoneyCreatedIsTheInstance) {
  auto* second = scene.createObject("Other")->addComponent<Money>();
  EXPECT_EQ(Money::I.get(), money);
  EXPECT_NE(Money::I.get(), second);
}

TEST_F(MoneyTest, AddAndSubtractSaveAtOnceAndRedrawOnlyWhenAsked) {
  money->moneyField->setText("untouched");
  money->add(1234, false);
  EXPECT_EQ(Data::money, 1234);
  EXPECT_TRUE(store.isCommitted(save_keys::MONEY));
  EXPECT_EQ(store.getLong(save_keys::MONEY), 1234);
  EXPECT_EQ(shown(), "untouched");

  // Adding zero leaves the balance at 1234 and only asks for the redraw that the call above left
  // out.
  money->add(0, true);
  EXPECT_EQ(shown(), "1.234k");

  // 1234 - 2000 leaves -766. The balance keeps its sign in memory and in the store, but the label
  // shows a negative balance as 0.
  money->subtract(2000, true);
  EXPECT_EQ(Data::money, -766) << "no lower bound";
  EXPECT_EQ(store.getLong(save_keys::MONEY), -766);
  EXPECT_EQ(shown(), "0");
}

TEST_F(MoneyTest, SumsStopAtTheEndsOfTheRange) {
  // Only 5 is left before the maximum, so a plain signed addition of 100 would overflow, which is
  // undefined in C++. The sum has to stop at the limit instead.
  Data::money = std::numeric_limits<int64_t>::max() - 5;
  money->add(100, false);
  EXPECT_EQ(Data::money, std::numeric_limits<int64_t>::max());
  Data::money = std::numeric_limits<int64_t>::min() + 5;
  money->subtract(100, false);
  EXPECT_EQ(Data::money, std::numeric_limits<int64_t>::min());
}

TEST_F(MoneyTest, LoadTakesTheStoredBalanceOrZero) {
  Data::money = 77;
  money->load();
  EXPECT_EQ(Data::money, 0);
  store.setLong(save_keys::MONEY, 4200);
  money->load();
  EXPECT_EQ(Money::getValue(), 4200);
}

// Blanks around the number and one sign are accepted, but blanks inside it are not. The two long
// numbers that fail lie exactly one beyond each end of int64.
TEST_F(MoneyTest, SetAcceptsOnlyDecimalInt64Text) {
  const struct {
    const char* text;
    bool accepted;
    int64_t balance;
  } rows[] = {
      {"500", true, 500},
      {" 7 ", true, 7},
      {"+3", true, 3},
      {"-40", true, -40},
      {"\t9223372036854775807\n", true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
      {"5e3", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"12.5", false, 0},
      {"1 000", false, 0},
      {"+-3", false, 0},
      {"--3", false, 0},
      {"+", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("'") + r.text + "'");
    // Each row starts from a saved 11, a balance that no row sets, so a refused text shows as 11
    // left in place.
    Data::money = 11;
    store.setLong(save_keys::MONEY, 11);
    store.save();
    money->moneyField->setText("before");
    const int saves = store.saveCount();
    money->set(r.text);
    if (r.accepted) {
      EXPECT_EQ(Data::money, r.balance);
      EXPECT_EQ(store.getLong(save_keys::MONEY), r.balance);
      EXPECT_EQ(store.saveCount(), saves + 1);
      EXPECT_NE(shown(), "before");
    } else {
      EXPECT_EQ(Data::money, 11);
      EXPECT_EQ(store.saveCount(), saves);
      EXPECT_EQ(shown(), "before");
    }
  }
}

TEST_F(MoneyTest, SetShowsTheBalanceAndTellsTheCards) {
  auto* card = scene.createObject("OrbCard")->addComponent<OrbCard>();
  card->blocker = scene.createObject("Blocker", &card->gameObject());
  card->level = 1;
  card->calcPrice();
  Card::findAll();
  card->refreshAvailability();
  // The card must be blocked first, or the check after set would prove nothing.
  ASSERT_TRUE(card->blocker->activeSelf());

  money->set("500");
  EXPECT_EQ(shown(), "500");
  EXPECT_TRUE(store.isCommitted(save_keys::MONEY));
  EXPECT_FALSE(card->blocker->activeSelf()) << "the card can be bought now";
}

}  // namespace
}  // namespace nimbrel
