#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// Reserved for moving to the nearest point; nothing uses it yet.
class NearestMove : public platform::Component {};

}  // namespace nimbrel
