#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "autoplay/player_profile.h"
#include "platform/base/math.h"
#include "platform/base/random.h"

namespace nimbrel {

namespace platform {
class Object;
class Scene;
}  // namespace platform

/// Steers the orb for the built-in player. A resting orb deals only a trickle, while every
/// fresh touch of a following orb deals its whole hit, so it sweeps the orb back and forth
/// through the enemy it can kill soonest; when a bullet is about to hit a ship in danger, it puts
/// the orb in the bullet's way instead (the orb swallows enemy bullets). It plays within its
/// profile: it acts on an enemy or bullet only once it has been in sight for the reaction
/// time, and each stroke lands off its mark by the aim noise. (The pointer's speed limit is
/// the hand's, applied by the Autoplayer; the sweep only slows its strokes to match it.)
class OrbPilot {
 public:
  explicit OrbPilot(const PlayerProfile& profile = PlayerProfile::EXPERT);

  /// Frames the orb spends on one side of its target before it crosses back.
  static constexpr int32_t SWEEP_FRAMES = 2;
  /// How far either side of the target's centre the sweep reaches, in world units. The orb
  /// closes only part of the gap each frame, so the reach is twice the sum of the orb's and an
  /// enemy's radius: it must leave the enemy within its two frames for the next crossing to
  /// be a new touch. (Measured: 2 frames and 1.2 win most from a stranded save.)
  static constexpr float SWEEP_REACH = 1.2f;
  /// Enemy bullets nearer the ship than this, in world units, are threats.
  static constexpr float THREAT_RANGE = 2.5f;

  /// Where the pointer should be held this frame, in screen pixels; empty to let go.
  std::optional<platform::Vec2> aim(platform::Scene& scene);
  /// Frames the orb spends on one side of its target: enough for the hand to cross the sweep.
  int32_t sweepFrames() const { return sweepFrames_; }

 private:
  std::optional<platform::Vec2> sweep(platform::Scene& scene, platform::Vec3 hero);
  std::optional<platform::Vec2> guard(platform::Scene& scene, platform::Vec3 hero);
  static uint64_t keyOf(const platform::Object& o);
  void look(platform::Scene& scene);
  bool noticed(const platform::Object& o) const;
  void drawNoise(platform::Scene& scene);

  const PlayerProfile& profile_;
  int32_t sweepFrames_ = SWEEP_FRAMES;
  int64_t frame_ = 0;
  double now_ = 0.0;
  // When each enemy and bullet in sight was first seen, by its object's slot and generation.
  std::unordered_map<uint64_t, double> seen_;
  std::optional<platform::Random> noise_;
  platform::Vec3 offset_{};
};

}  // namespace nimbrel
