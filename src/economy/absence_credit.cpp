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
  if (Energy::I) Energy::I->keepCountdown();
  TimeSystem::setAbsencePoint();
}

void AbsenceCredit::onFocusGained() {
  platform::SettingsBatch batch(platform::store());
  const auto absence = TimeSystem::getAbsenceTime();
  if (!absence) return;
  if (Energy::I) Energy::I->creditAbsence(*absence);
  Earnings::creditAbsence(*absence);
  // The countdown kept beside the point must be the one left at the point.
  if (Energy::I) Energy::I->keepCountdown();
  TimeSystem::setAbsencePoint();
}

}  // namespace nimbrel
