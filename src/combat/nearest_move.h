#pragma once

#include "platform/component.h"

namespace nimbrel {

/// Reserved for moving to the nearest point; nothing uses it yet.
class NearestMove : public platform::Component {};

}  // namespace nimbrel
