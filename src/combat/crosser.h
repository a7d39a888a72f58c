#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// Placeholder of an enemy kind that no level sends; not an Enemy.
class Crosser : public platform::Component {};

}  // namespace nimbrel
