/*
 * Holds back commits while batches are open: each batch counts the depth, and the last to close
 * commits once if a save was asked for.
 */
#include "platform/store/settings_store.h"

namespace nimbrel::platform {

void SettingsStore::save() {
  if (batchDepth_ > 0) {
    saveWanted_ = true;
    return;
  }
  commit();
}

SettingsBatch::SettingsBatch(SettingsStore& store) : store_(store) {
  ++store_.batchDepth_;
}

SettingsBatch::~SettingsBatch() {
  if (--store_.batchDepth_ > 0 || !store_.saveWanted_) return;
  store_.saveWanted_ = false;
  store_.commit();
}

}  // namespace nimbrel::platform
