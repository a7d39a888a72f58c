#include "flow/card_face.h"

#include <string>

#include "economy/letter_notation_system.h"
#include "hero/vantor.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

namespace {

std::string amount(int64_t v, CardFace::Kind kind) {
  // The ship card shows plain digits; the others letter notation, as their values do.
  if (kind == CardFace::Kind::Ship) return std::to_string(v);
  return LetterNotationSystem::FormatNumber(double(v), LetterNotationSystem::SHOWN_DECIMALS);
}

// The first level above `level` at which the card's value rises, or 0 if none does.
int32_t nextRise(const Card& card, int32_t level) {
  const int64_t now = card.valueAt(level);
  for (int32_t l = level + 1; l <= Card::MAX_LEVEL; ++l)
    if (card.valueAt(l) > now) return l;
  return 0;
}

// "+N unit", built by appending (GCC 12 warns falsely on "+" + a temporary string).
std::string plus(const std::string& n, const char* unit) {
  std::string out = "+";
  out += n;
  out += " ";
  out += unit;
  return out;
}

std::string valueGain(const Card& card, const char* unit, CardFace::Kind kind) {
  const int32_t level = card.level;
  const int64_t gain = card.valueAt(level + 1) - card.valueAt(level);
  if (gain > 0) return plus(amount(gain, kind), unit);
  // A purchase that changes nothing shown yet says where the next step is, rather than "+0".
  const int32_t rise = nextRise(card, level);
  if (rise == 0) return "";
  std::string out = plus(amount(card.valueAt(rise) - card.valueAt(level), kind), unit);
  out += " at lvl ";
  out += std::to_string(rise);
  return out;
}

std::string shipGain(int32_t level) {
  const int64_t hp = Vantor::hpAt(level + 1) - Vantor::hpAt(level);
  std::string text = plus(std::to_string(hp), "hp");
  const int32_t look = (level / Vantor::LEVELS_PER_SKIN + 1) * Vantor::LEVELS_PER_SKIN;
  if (look <= Vantor::MAX_SKIN_LVL) {
    text += ", look at ";
    text += std::to_string(look);
  }
  return text;
}

}  // namespace

std::string CardFace::unitText(Kind kind) {
  switch (kind) {
    case Kind::Ship:
      return "ship level";
    case Kind::Orb:
      return "damage per hit";
    case Kind::Income:
      return "coins per minute";
  }
  return "";
}

std::string CardFace::gainText(const Card& card, Kind kind) {
  if (card.level < 0 || card.level >= Card::MAX_LEVEL) return "";
  switch (kind) {
    case Kind::Ship:
      return shipGain(card.level);
    case Kind::Orb:
      return valueGain(card, "dmg", kind);
    case Kind::Income:
      return valueGain(card, "/min", kind);
  }
  return "";
}

void CardFace::refresh() {
  if (!card) return;
  const bool available = card->isAvailable();
  shownLevel_ = card->level;
  shownAvailable_ = available ? 1 : 0;
  if (unitField) unitField->setText(unitText(kind));
  if (gainField) gainField->setText(gainText(*card, kind));
  if (priceBack) priceBack->sprite = available ? buyablePlate : lockedPlate;
  if (card->priceField) card->priceField->color = available ? buyablePrice : lockedPrice;
}

// Cheap enough to watch every frame, and it follows every way the card or the balance changes.
void CardFace::update() {
  if (!card) return;
  if (card->level != shownLevel_ || int(card->isAvailable()) != shownAvailable_) refresh();
}

}  // namespace nimbrel
