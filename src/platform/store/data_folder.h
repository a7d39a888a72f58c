#pragma once

#include <optional>
#include <string>

namespace nimbrel::platform {

/// The settings store's file name inside the data folder.
inline constexpr char kSettingsFileName[] = "settings.db";

/// The folder the game keeps its files in: `overrideDir` when given, else the user's preference
/// folder. Creates it when missing; throws std::runtime_error when it cannot.
std::string resolveDataFolder(const std::optional<std::string>& overrideDir);

}  // namespace nimbrel::platform
