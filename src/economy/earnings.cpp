/*
 * Turns time away into money that waits as a suspended sum, held in a static and mirrored in the
 * store. creditAbsence reads the sum, adds rate times minutes and saves the result before the
 * callback hears of it.
 */
#include "economy/earnings.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "common/saturating_math.h"
#include "economy/save_keys.h"
#include "platform/scene/services.h"

namespace nimbrel {

int64_t Earnings::suspended() {
  if (suspended_ <= 0) suspended_ = platform::store().getLong(save_keys::SUSPENDED_EARNINGS, 0);
  return suspended_;
}

void Earnings::suspended(int64_t v) {
  suspended_ = v;
  auto& store = platform::store();
  store.setLong(save_keys::SUSPENDED_EARNINGS, v);
  store.save();
}

void Earnings::resetStatics() {
  suspended_ = 0;
  credited = nullptr;
}

void Earnings::upgrade() {
  AudioController::play(SoundType::CardUpgrade);
  AudioController::play(SoundType::CardUpgradeEarnings);
}

void Earnings::creditAbsence(int32_t absence) {
  if (absence <= MIN_ABSENCE) return;
  // Integer division drops the part minute: 200 seconds count as 3 minutes, while 20000 are cut to
  // 10800 and count as 180.
  const int64_t minutes = std::min(absence, MAX_ABSENCE) / 60;
  // The rate is read now, so an upgrade counts for later absences only.
  const int64_t rate = platform::store().getLong(save_keys::EARNINGS, 0);
  suspended(addSaturated(suspended(), multiplySaturated(rate, minutes)));
  if (credited) credited(suspended());
}

}  // namespace nimbrel
