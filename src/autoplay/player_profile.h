#pragma once

#include <array>
#include <string>
#include <string_view>

namespace nimbrel {

/// How the built-in player chooses its upgrades.
enum class UpgradeChoice {
  /// The card worth most per coin, saving for it when it is not yet affordable.
  Worth,
  /// Whatever card is cheapest the moment it can be paid for, income included.
  Cheapest,
};

/// What a kind of player can do with its hand and eyes: the built-in player plays within these
/// limits. Distances are in world units; the play field is 5.625 wide and 10 high (540 x 960
/// pixels at 96 a unit), about 6.5 by 11.5 cm on a phone, so a unit is about 1.2 cm there.
struct PlayerProfile {
  std::string_view name;
  /// The fastest the pointer travels, in world units a second; 0 for no limit.
  float pointerSpeed = 0.0f;
  /// Seconds from an enemy or enemy bullet appearing to the player acting on it.
  float reactionSeconds = 0.0f;
  /// Spread (standard deviation) of where a stroke lands around where it was meant to.
  float aimNoise = 0.0f;
  UpgradeChoice buying = UpgradeChoice::Worth;

  /// A new player on a phone. A thumb sweeping back and forth over the glass keeps up about
  /// 10 cm a second (9 units, 1.6 field widths); the reaction is the common 0.25 s to a
  /// sight; a thumb's landing spreads about 3 mm (0.25 units) and covers what it aims at; and
  /// it buys whatever lights up first.
  static const PlayerProfile CASUAL;
  /// A practised player with a mouse: wrist strokes of about 3 field widths a second (18
  /// units), 0.18 s reactions as a trained player's are, 10 pixels of spread (0.1 units), and
  /// it reads the cards' numbers before buying.
  static const PlayerProfile SKILLED;
  /// The machine: no speed limit (it sweeps about 72 units a second), sees everything at once,
  /// aims exactly, buys what is worth most per coin.
  static const PlayerProfile EXPERT;
  /// Every profile, the weakest first.
  static const std::array<const PlayerProfile*, 3> ALL;

  /// The profile of that name, or nullptr.
  static const PlayerProfile* named(std::string_view name);
  /// The names joined with '|', for messages.
  static std::string names();
};

}  // namespace nimbrel
