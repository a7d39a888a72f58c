#pragma once

#include <cstdint>
#include <vector>

namespace nimbrel {

class Card;

/// Chooses the built-in player's purchases. A battle is won when the enemies die before the
/// ship does, so the odds grow with the ship's hit points times the damage dealt a second;
/// each card is judged by how much its next real improvement raises the logarithm of that
/// product, per coin spent to reach it. Idle income does nothing for a player who never
/// leaves, so the earnings card is worth nothing here.
class UpgradeAdvisor {
 public:
  /// Levels looked ahead for a card whose next level alone changes nothing.
  static constexpr int32_t LOOK_AHEAD = 40;

  /// orbShare: the orb's share (0 to 1) of the damage dealt; the ship's is the rest.
  explicit UpgradeAdvisor(double orbShare) : orbShare_(orbShare) {}

  /// The gain per coin of buying toward the card's next improvement; 0 for none.
  double worth(Card& card) const;
  /// The card worth most per coin, or nullptr when there is none or it is not yet affordable
  /// (saving for it beats buying something worth less).
  Card* pick(const std::vector<Card*>& cards, int64_t money) const;
  /// The cheapest card that can be paid for now, or nullptr: the choice of a player who buys
  /// whatever lights up.
  static Card* cheapest(const std::vector<Card*>& cards, int64_t money);

 private:
  double gain(Card& card, int32_t from, int32_t to) const;
  double orbGain(Card& card, int32_t from, int32_t to) const;
  double heroGain(int32_t from, int32_t to) const;

  double orbShare_;
};

}  // namespace nimbrel
