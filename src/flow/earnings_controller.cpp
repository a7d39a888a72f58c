/*
 * Shows the sum earned while away and pays it out on collection. setEarnings() fills in the
 * amount, then onCollect() or onCollectX() starts the coin effect, adds the money and calls
 * close(), which zeroes the suspended sum, refreshes the cards and destroys the overlay.
 */
#include "flow/earnings_controller.h"

#include "audio/audio_controller.h"
#include "common/saturating_math.h"
#include "economy/card.h"
#include "economy/earnings.h"
#include "economy/letter_notation_system.h"
#include "economy/money.h"
#include "flow/coin_target.h"
#include "hero/collection_effect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "platform/store/settings_store.h"

namespace nimbrel {

using platform::Vec3;

namespace {
const Vec3 kCoinStart{-0.5f, 0.2f, -1.0f};
}  // namespace

void EarningsController::awake() {
  if (EarningsController* older = I.get(); older && older != this) older->gameObject().destroy();
  I = this;
}

void EarningsController::setEarnings(int64_t e) {
  amount = e;
  if (earningsField)
    earningsField->setText(
        LetterNotationSystem::FormatNumber(double(e), LetterNotationSystem::SHOWN_DECIMALS));
}

Vec3 EarningsController::getEndPos() const {
  return coinCounterTarget();
}

void EarningsController::onCollect() {
  CollectionEffect::create(kCoinStart, getEndPos(), 1.0f, 15, 20, 0.6f, 1.0f);
  // The payout and the emptied sum are kept together, or a crash would offer it again.
  platform::SettingsBatch batch(platform::store());
  if (Money::I) Money::I->add(amount, true);
  close();
}

void EarningsController::onCollectX(int32_t x) {
  // Integer division: x = 2 passes 30 and 40, x = 5 passes 60 and 80.
  CollectionEffect::create(kCoinStart, getEndPos(), 1.0f, (x / 2) * 30, (x / 2) * 40, 0.6f, 1.0f);
  platform::SettingsBatch batch(platform::store());
  // Nothing has been paid yet, so the whole product is added: 500 with x = 3 pays 1500.
  if (Money::I) Money::I->add(multiplySaturated(amount, x), true);
  close();
}

// Runs inside the caller's settings batch, so zeroing the sum belongs to the same batch as the
// payout.
void EarningsController::close() {
  Earnings::suspended(0);
  Card::refreshAll();
  AudioController::play(SoundType::Click);
  AudioController::play(SoundType::EarningsCollection);
  gameObject().destroy();
}

}  // namespace nimbrel
