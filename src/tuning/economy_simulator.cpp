/*
 * Plays out a career as running totals of money, energy, time and level, with no randomness. run()
 * alternates sittings with absences until done(); each battle of a sitting is followed by a round
 * of purchases, and a long enough absence pays the income card. playBattle() turns win chances
 * into levels, and levelUp() copies the tally at each new level so that milestone() can measure
 * differences between levels. A simulator serves one run, since the totals are not reset.
 */
#include "tuning/economy_simulator.h"

#include <algorithm>
#include <cmath>

#include "autoplay/upgrade_advisor.h"
#include "combat/enemy.h"
#include "combat/spawner.h"
#include "economy/earnings.h"
#include "economy/energy.h"
#include "economy/level.h"
#include "economy/save_keys.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// An enemy's jitter is a whole number from -3 to 4: half a coin on average.
constexpr double kMeanJitter = 0.5;
constexpr int64_t kProgressEvery = 2000;

void setUp(Card& card, int32_t level, double priceCoeff) {
  card.priceCoeff = priceCoeff;
  card.level = level;
  card.calcValue();
  card.calcPrice();
}

}  // namespace

// The model is kept by reference, so it must outlive the simulator.
EconomySimulator::EconomySimulator(SimulationSettings settings, const BattleModel& model)
    : settings_(settings), model_(model) {
  // A new player's save, as the game writes it.
  platform::MemorySettingsStore save;
  writeFirstLaunchDefaults(save);
  money_ = double(save.getLong(save_keys::MONEY));
  energy_ = double(save.getInt(save_keys::ENERGY));
  level_ = save.getInt(save_keys::GAME_LEVEL);
  // Set before setUp() computes the income card's value.
  income_.valueCoeff = settings_.incomeValue;
  setUp(ship_, save.getInt(save_keys::VANTOR_LEVEL), settings_.shipPrice);
  setUp(orb_, save.getInt(save_keys::ORB_LEVEL), settings_.orbPrice);
  setUp(income_, save.getInt(save_keys::EARNINGS_LEVEL), settings_.incomePrice);
  // One slot more than there are levels, so that a level is its own index.
  atLevel_.resize(Level::MAX_LEVEL + 1);
  atLevel_[level_] = now_;
  result_.battlesAtLevel.assign(Level::MAX_LEVEL + 1, 0);
  result_.winsAtLevel.assign(Level::MAX_LEVEL + 1, 0.0);
  result_.playSecondsAtLevel.assign(Level::MAX_LEVEL + 1, 0.0);
}

// The division drops the remainder of each enemy's pay before the mean jitter is added: a level
// reward of 100 over 8 enemies gives 12 + 0.5 each, 100 in all.
double EconomySimulator::winReward(int32_t level) {
  const double count = Spawner::enemyCountAt(level);
  return count * (double(Enemy::levelReward(level) / int64_t(count)) + kMeanJitter);
}

SimulationResult EconomySimulator::run() {
  const double gap = settings_.hoursAway * 3600.0;
  while (!done()) {
    const double dayStart = now_.clock;
    for (int32_t s = 0; s < settings_.sittingsPerDay && !done(); ++s) {
      playSitting();
      const bool lastOfDay = s + 1 == settings_.sittingsPerDay;
      // The day's last absence lasts at least until the next day begins. With 4 hours away, a
      // sitting that ends at hour 10 is followed by play at hour 24, and one that ends at hour 22
      // by play at hour 26.
      const double back =
          lastOfDay ? std::max(now_.clock + gap, dayStart + kSecondsPerDay) : now_.clock + gap;
      comeBack(back - now_.clock);
    }
  }
  result_.levelReached = level_;
  result_.battles = now_.battles;
  result_.wins = now_.wins;
  result_.playSeconds = now_.playSeconds;
  // Milestones above the final level still get a row, with reached left false.
  for (int32_t m : MILESTONES)
    if (m > level_) result_.rows.push_back(MilestoneRow{.level = m});
  return result_;
}

bool EconomySimulator::done() const {
  return level_ >= Level::MAX_LEVEL || now_.battles >= settings_.maxBattles;
}

void EconomySimulator::playSitting() {
  for (int32_t b = 0; b < settings_.battlesPerSitting && !done(); ++b) {
    // Out of energy, the player waits in the hub for the next two units.
    if (energy_ < Energy::BATTLE_COST) {
      // The wait moves the clock but is not play time, and it leaves just enough energy for one
      // battle.
      const double wait = (Energy::BATTLE_COST - energy_) * Energy::ENERGY_REFRESH_TIME;
      now_.clock += wait;
      energy_ = Energy::BATTLE_COST;
    }
    playBattle();
    buy();
  }
}

void EconomySimulator::playBattle() {
  // Chance, pay and length are all taken at the level the battle is fought at, before any level-up
  // below.
  const double p = model_.winChance(level_, ship_.level, orb_.level);
  const double paid = winReward(level_) * model_.rewardShare(level_, ship_.level, orb_.level) *
                      settings_.battleCollect;
  const double seconds = model_.battleSeconds(level_) + settings_.hubSeconds;
  money_ += paid;
  now_.battleIncome += paid;
  now_.battles += 1;
  now_.wins += p;
  now_.clock += seconds;
  now_.playSeconds += seconds;
  energy_ = std::min<double>(Energy::MAX_ENERGY,
                             energy_ - Energy::BATTLE_COST + seconds / Energy::ENERGY_REFRESH_TIME);
  // With a win chance of 0.4 the progress goes 0.4, 0.8, 1.2: the third battle raises the level
  // and 0.2 carries over.
  progress_ += p;
  while (progress_ >= 1.0 && level_ < Level::MAX_LEVEL) {
    progress_ -= 1.0;
    levelUp();
  }
  if (onProgress && now_.battles % kProgressEvery == 0) onProgress(level_, now_.battles);
}

void EconomySimulator::comeBack(double secondsAway) {
  now_.clock += secondsAway;
  energy_ =
      std::min<double>(Energy::MAX_ENERGY, energy_ + secondsAway / Energy::ENERGY_REFRESH_TIME);
  // An absence this short pays nothing, so there is no new money to spend either.
  if (secondsAway <= Earnings::MIN_ABSENCE) return;
  // Only whole minutes are paid, and time beyond MAX_ABSENCE adds nothing.
  const int64_t minutes = int64_t(std::min<double>(secondsAway, Earnings::MAX_ABSENCE)) / 60;
  const double paid = double(income_.value) * double(minutes) * settings_.incomeCollect;
  money_ += paid;
  now_.idleIncome += paid;
  buy();
}

void EconomySimulator::purchase(Card& card) {
  // The current price is paid before calcPrice() replaces it with the next level's.
  money_ -= double(card.price);
  ++card.level;
  card.calcValue();
  card.calcPrice();
}

// Keeps the income card no dearer than the orb card: the player puts into income what a
// level of the orb would cost, so the idle income keeps pace with the battles'.
bool EconomySimulator::buyIncome() {
  if (income_.level >= Card::MAX_LEVEL || double(income_.price) > money_) return false;
  if (income_.price > orb_.price) return false;
  purchase(income_);
  return true;
}

void EconomySimulator::buy() {
  const UpgradeAdvisor advisor(model_.orbShare());
  // Each purchase changes both the money and a price, so every pass chooses afresh until no card
  // is found.
  for (;;) {
    if (settings_.buying == BuyingRule::Cheapest) {
      Card* cheapest = UpgradeAdvisor::cheapest({&ship_, &orb_, &income_}, int64_t(money_));
      if (!cheapest) return;
      purchase(*cheapest);
      continue;
    }
    // Under this rule the income card goes first, and the advisor is asked only when buyIncome()
    // declines.
    if (settings_.buying == BuyingRule::Income && buyIncome()) continue;
    Card* best = advisor.pick({&ship_, &orb_, &income_}, int64_t(money_));
    if (!best) return;
    purchase(*best);
  }
}

void EconomySimulator::levelUp() {
  ++level_;
  // Stored at every level, not just at milestones, because milestone() looks back to levels in
  // between.
  atLevel_[level_] = now_;
  result_.battlesAtLevel[level_] = now_.battles;
  result_.winsAtLevel[level_] = now_.wins;
  result_.playSecondsAtLevel[level_] = now_.playSeconds;
  const auto* m = std::find(MILESTONES.begin(), MILESTONES.end(), level_);
  if (m != MILESTONES.end()) result_.rows.push_back(milestone());
}

// Reached from within playBattle(), before buy(), so the card levels and the orb's price are those
// before this battle's pay is spent.
MilestoneRow EconomySimulator::milestone() const {
  MilestoneRow r;
  r.level = level_;
  r.reached = true;
  r.battles = now_.battles;
  r.playHours = now_.playSeconds / 3600.0;
  r.days = now_.clock / kSecondsPerDay;
  // Level 25 looks back 2 levels, to 23, and level 1000 looks back 100, to 900.
  const int32_t window = std::max(1, level_ / 10);
  const Tally& from = atLevel_[level_ - window];
  const double battles = double(now_.battles - from.battles);
  r.battlesPerLevel = battles / window;
  r.priceToReward = double(orb_.price) / (winReward(level_) * settings_.battleCollect);
  // The first milestone counts its income from level 1.
  const int32_t previous = result_.rows.empty() ? 1 : result_.rows.back().level;
  const Tally& since = atLevel_[previous];
  const double idle = now_.idleIncome - since.idleIncome;
  const double all = idle + now_.battleIncome - since.battleIncome;
  r.idleShare = all > 0.0 ? idle / all : 0.0;
  const double perBattle = battles > 0.0 ? (now_.battleIncome - from.battleIncome) / battles : 0.0;
  const double absence =
      double(income_.value) * double(Earnings::MAX_ABSENCE / 60) * settings_.incomeCollect;
  const double sitting = perBattle * settings_.battlesPerSitting;
  r.absenceToSitting = sitting > 0.0 ? absence / sitting : 0.0;
  r.shipLevel = ship_.level;
  r.orbLevel = orb_.level;
  r.incomeLevel = income_.level;
  return r;
}

}  // namespace nimbrel
