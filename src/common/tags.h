#pragma once

namespace nimbrel {

/// The object tags that triggers and look-ups compare against.
namespace tags {
inline constexpr const char* ENEMY = "enemy";
inline constexpr const char* HERO_BULLET = "he-bullet";
inline constexpr const char* ENEMY_BULLET = "e-bullet";
inline constexpr const char* ORB = "orb";
inline constexpr const char* PLAYER = "Player";
inline constexpr const char* EVENT_SYSTEM = "eventSystem";
}  // namespace tags

}  // namespace nimbrel
