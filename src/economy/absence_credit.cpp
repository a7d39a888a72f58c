#include "economy/absence_credit.h"

#include "economy/earnings.h"
#include "economy/energy.h"
#include "economy/time_system.h"
#include "platform/scene/services.h"
#include "platform/store/settings_store.h"

namespace nimbrel {

void AbsenceCredit::onFocusLost() {
  keepAlive();
}

void AbsenceCredit::keepAlive() {
  platform::SettingsBatch batch(platform::store());
  // The point first: the countdown is kept as the time from it.
  TimeSystem::setAbsencePoint();
  if (Energy::I) Energy::I->keepCountdown();
}

void AbsenceCredit::onFocusGained() {
  platform::SettingsBatch batch(platform::store());
  const auto absence = TimeSystem::getAbsenceTime();
  if (!absence) return;
  if (Energy::I) Energy::I->creditAbsence(*absence);
  Earnings::creditAbsence(*absence);
  // The countdown kept beside the point must be the one left at the point.
  TimeSystem::setAbsencePoint();
  if (Energy::I) Energy::I->keepCountdown();
}

}  // namespace nimbrel
