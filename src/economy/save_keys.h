#pragma once

#include "platform/store/settings_store.h"

namespace nimbrel {

/// Names of every value the game keeps in the settings store.
namespace save_keys {
inline constexpr const char* FIRST_LAUNCH = "FirstLaunch";
inline constexpr const char* GAME_LEVEL = "GameLevel";
inline constexpr const char* MONEY = "Money";
inline constexpr const char* ENERGY = "Energy";
inline constexpr const char* VANTOR = "Vantor";
inline constexpr const char* ORB = "Orb";
inline constexpr const char* EARNINGS = "Earnings";
inline constexpr const char* VANTOR_LEVEL = "VantorLevel";
inline constexpr const char* ORB_LEVEL = "OrbLevel";
inline constexpr const char* EARNINGS_LEVEL = "EarningsLevel";
inline constexpr const char* VANTOR_SPEED = "VantorSpeed";
inline constexpr const char* ORB_SPEED = "OrbSpeed";
inline constexpr const char* MUSIC_STATE = "MusicState";
inline constexpr const char* SOUND_STATE = "SoundState";
inline constexpr const char* VIBRATION_STATE = "VibrationState";
inline constexpr const char* SUSPENDED_EARNINGS = "SuspendedEarnings";
inline constexpr const char* TIMER_VALUE = "TimerValue";
inline constexpr const char* LAST_SESSION_TIME = "LastSessionTime";
/// A card keeps its level under its type followed by this.
inline constexpr const char* LEVEL_SUFFIX = "Level";
}  // namespace save_keys

/// Call at start-up: writes the defaults of a first launch and saves once, but only while
/// "FirstLaunch" is missing, so a later start never resets what the player has.
void writeFirstLaunchDefaults(platform::SettingsStore& store);

}  // namespace nimbrel
