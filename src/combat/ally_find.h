#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// Reserved for finding allies; nothing uses it yet.
class AllyFind : public platform::Component {};

}  // namespace nimbrel
