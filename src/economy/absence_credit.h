#pragma once

namespace nimbrel {

/// Time away, turned into energy and waiting earnings exactly once. The game's focus changes
/// call it; energy and earnings do not watch the focus themselves, so that one commit can
/// hold the whole credit.
class AbsenceCredit {
 public:
  /// Call when the application loses focus: keeps the energy countdown and the absence point
  /// in one commit.
  static void onFocusLost();
  /// Call now and then while the game is played: the point follows it, so a game that is
  /// killed instead of closed credits only the time since, not its whole session.
  static void keepAlive();
  /// Call when the application gains focus: credits the time since the absence point to energy
  /// and earnings and moves the point to now, in one commit, so a crash that follows cannot
  /// pay the same absence again. An unreadable point changes nothing.
  static void onFocusGained();
};

}  // namespace nimbrel
