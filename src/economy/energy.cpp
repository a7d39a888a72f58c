#include "economy/energy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/numbers.h"
#include "common/saturating_math.h"
#include "economy/data.h"
#include "economy/save_keys.h"
#include "economy/time_system.h"
#include "platform/scene/services.h"
#include "platform/store/settings_store.h"

namespace nimbrel {

void Energy::resetStatics() {
  I.reset();
}

void Energy::awake() {
  if (!I) I = this;
}

void Energy::load() {
  Data::energy = platform::store().getInt(save_keys::ENERGY, 0);
}

void Energy::save() {
  auto& store = platform::store();
  store.setInt(save_keys::ENERGY, Data::energy);
  store.save();
}

bool Energy::trySubtract(int32_t amount) {
  const int64_t left = int64_t{Data::energy} - amount;
  if (left < 0) return false;
  const bool wasCounting = isTimerRunnig && _timerCo.running();
  // Paying from the maximum starts the countdown: both in one commit.
  platform::SettingsBatch batch(platform::store());
  Data::energy = clampToInt32(left);
  save();
  refresh();
  if (!wasCounting && isTimerRunnig) keepCountdown();
  return true;
}

void Energy::add(int32_t amount) {
  const int64_t sum = int64_t{Data::energy} + std::max(amount, 0);
  Data::energy = sum > MAX_ENERGY ? MAX_ENERGY : clampToInt32(sum);
  save();
  refresh();
}

void Energy::refresh() {
  if (energyField) energyField->setText(std::to_string(Data::energy));
  // Deactivating the object stops its routines behind the flag's back; without this the
  // countdown would never start again.
  if (isTimerRunnig && !_timerCo.running()) isTimerRunnig = false;
  if (Data::energy < MAX_ENERGY) {
    if (!isTimerRunnig) _timerCo = startRoutine(timerCo());
    if (timer && !timer->activeSelf()) timer->setActive(true);
  } else {
    if (_timerCo) stopRoutine(_timerCo);
    isTimerRunnig = false;
    if (timer) timer->setActive(false);
  }
}

void Energy::refreshTime(float newCountdown) {
  const int64_t seconds = toInt64Saturated(std::fabs(static_cast<double>(newCountdown)));
  const int64_t secondsPart = seconds % 60;
  // Whole hours are not shown; the countdown never gets there.
  std::string text = std::to_string(seconds / 60 % 60) + ":";
  if (secondsPart < 10) text += "0";
  text += std::to_string(secondsPart);
  if (timeField) timeField->setText(std::move(text));
}

platform::Routine Energy::timerCo() {
  isTimerRunnig = true;
  countdownValue = ENERGY_REFRESH_TIME;
  while (countdownValue > 0) {
    refreshTime(static_cast<float>(countdownValue));
    co_await platform::WaitRealSeconds{1.0f};
    countdownValue -= 1;
  }
  // Cleared first so that the redraw of add starts the next unit's countdown.
  isTimerRunnig = false;
  unitDue();
}

void Energy::unitDue() {
  // The unit and the countdown it restarts in one commit: kept apart, a game killed between
  // them would be paid the unit again from the countdown kept before it.
  platform::SettingsBatch batch(platform::store());
  auto& store = platform::store();
  const int64_t due = store.getInt(save_keys::TIMER_VALUE, ENERGY_REFRESH_TIME);
  add(1);
  // The next unit falls due a whole unit after this one did, not after the moment it was paid:
  // a countdown that stood (a machine asleep or a process stopped in the background) loses
  // nothing, and the credit on return pays what fell due meanwhile.
  store.setInt(save_keys::TIMER_VALUE, clampToInt32(due + ENERGY_REFRESH_TIME));
}

void Energy::keepCountdown() {
  // A clock set back can leave more than a whole unit to wait; no more than one is kept.
  const int64_t left = std::min(countdownValue, ENERGY_REFRESH_TIME);
  // Kept from the absence point, which stays where the focus was lost while the game runs in
  // the background (its earnings count from there).
  const int64_t sincePoint = TimeSystem::getAbsenceTime().value_or(0);
  platform::store().setInt(save_keys::TIMER_VALUE,
                           clampToInt32(std::max<int64_t>(0, left + sincePoint)));
}

void Energy::creditAbsence(int32_t absence) {
  // The seconds from the absence point to the next unit. More than one unit's worth means the
  // countdown paid units after the point: the time up to the last of them is paid already.
  const int64_t kept = platform::store().getInt(save_keys::TIMER_VALUE, ENERGY_REFRESH_TIME);
  const int64_t paid = std::max<int64_t>(0, kept - ENERGY_REFRESH_TIME);
  const int64_t t = kept - paid;
  const int64_t a = int64_t{absence} - paid;
  // Either the running countdown had not run out, or it ran out after t seconds and a whole
  // number of units plus a part of the next one followed. / and % truncate toward zero.
  const bool ranOut = a >= t;
  const int64_t x = ranOut ? a - t : a;
  const int64_t b = ranOut ? ENERGY_REFRESH_TIME : t;
  const int64_t e = ranOut ? 1 : 0;
  countdownValue = clampToInt32(b - x % ENERGY_REFRESH_TIME);
  // Shown at once: the running countdown would redraw it only a second later.
  refreshTime(float(countdownValue));
  add(clampToInt32(x / ENERGY_REFRESH_TIME + e));
}

}  // namespace nimbrel
