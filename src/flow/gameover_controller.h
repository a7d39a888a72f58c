#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The game-over overlay: a win or a loss, the battle's money, and the way back to the hub.
class GameoverController : public platform::Component {
 public:
  platform::Ref<platform::GameObject> winObject;
  platform::Ref<platform::GameObject> loseObject;
  platform::Ref<platform::UIText> rewardField;

  void setState(bool isWin);
  void displayReward();
  void onCollect();
  /// Collects x times the battle's money in all.
  void onCollectX(int32_t x);
  platform::Vec3 getEndPos() const;
  void close();
  /// Its controls take no tap for that many real seconds from now: it has just taken the place
  /// of a panel whose control sat where COLLECT is.
  void holdControls(float seconds);

 private:
  platform::Routine releaseControls(float seconds);
  void setControls(bool on);
};

}  // namespace nimbrel
