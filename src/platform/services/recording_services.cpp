/*
 * Saves the haptic switch at once when a store is given, and drops patterns played while it is
 * off.
 */
#include "platform/services/recording_services.h"

#include "platform/store/settings_store.h"

namespace nimbrel::platform {

void RecordingHaptics::setEnabled(bool on) {
  enabled_ = on;
  if (!store_) return;
  store_->setBool(key_, on);
  store_->save();
}

void RecordingHaptics::play(HapticPattern pattern) {
  if (enabled_) felt.push_back(pattern);
}

}  // namespace nimbrel::platform
