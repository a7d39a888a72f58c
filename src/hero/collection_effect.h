#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/base/static_reset.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// A flying coin: starts slowly and lands on its target after distance / speed seconds.
class CollectionEffect : public platform::Component {
 public:
  inline static platform::Vec3 endMarker;
  inline static float minSpeed = 0.0f;
  inline static float maxSpeed = 0.0f;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// Scatters minCount to maxCount - 1 coins within radius of startPos (at depth 0) that fly
  /// to endMarker, each at a speed drawn from [minSpeed, maxSpeed].
  static void create(platform::Vec3 startPos, platform::Vec3 endMarker, float radius,
                     int32_t minCount, int32_t maxCount, float minSpeed, float maxSpeed);

  platform::Vec3 tempEndMarker;
  float speed = 0.0f;
  float startTime = 0.0f;
  float distance = 0.0f;

  void start() override;
  void update() override;
};

}  // namespace nimbrel
