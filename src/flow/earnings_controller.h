#pragma once

#include <cstdint>

#include "platform/base/math.h"
#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The offline-earnings overlay: pays out the suspended sum once or multiplied. A newer one
/// replaces an older one.
class EarningsController : public platform::Component {
 public:
  platform::Ref<platform::UIText> earningsField;
  int64_t amount = 0;

  inline static platform::Ref<EarningsController> I;
  static void resetStatics() { I.reset(); }
  inline static const platform::StaticReset staticReset_{&resetStatics};

  void setEarnings(int64_t e);
  void onCollect();
  void onCollectX(int32_t x);
  platform::Vec3 getEndPos() const;
  void close();

  void awake() override;
};

}  // namespace nimbrel
