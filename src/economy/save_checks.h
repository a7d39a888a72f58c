#pragma once

#include "platform/base/clock.h"
#include "platform/store/settings_store.h"

namespace nimbrel {

/// Call at start-up, before anything reads the store: every kept value of the wrong type or out
/// of its range is repaired to the nearest sound value and committed, after a copy of the store
/// as found is kept; each repair logs one warning naming the key, the value found and the value
/// used. Missing keys are left to their readers. Returns how many values were repaired.
int checkSavedValues(platform::SettingsStore& store, const platform::Clock& clock);

}  // namespace nimbrel
