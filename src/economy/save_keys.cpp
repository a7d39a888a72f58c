/*
 * Seeds the settings store on a first launch, using one key as the marker that it has been done.
 */
#include "economy/save_keys.h"

namespace nimbrel {

void writeFirstLaunchDefaults(platform::SettingsStore& store) {
  using namespace save_keys;
  if (store.hasKey(FIRST_LAUNCH)) return;
  store.setInt(FIRST_LAUNCH, 1);
  store.setInt(GAME_LEVEL, 1);
  store.setLong(MONEY, 300);
  store.setInt(ENERGY, 100);
  store.setLong(VANTOR, 1);
  store.setLong(ORB, 5);
  store.setLong(EARNINGS, 18);
  store.setInt(VANTOR_LEVEL, 1);
  store.setInt(ORB_LEVEL, 1);
  store.setInt(EARNINGS_LEVEL, 1);
  store.setInt(VANTOR_SPEED, 300);
  store.setInt(ORB_SPEED, -500);
  store.setBool(MUSIC_STATE, true);
  store.setBool(SOUND_STATE, true);
  store.setBool(VIBRATION_STATE, true);
  // One save commits the marker together with the defaults. TimerValue stays missing, so its
  // reader assumes a full countdown.
  store.save();
}

}  // namespace nimbrel
