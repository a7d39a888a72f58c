#pragma once

#include "combat/spawner.h"
#include "platform/scene/resources.h"

namespace nimbrel::layout {

/// Gives the spawner the registered enemy, bullet and effect templates, the enemy sprite sheets
/// and the hit materials, each in the order the spawner indexes them by.
void wireSpawner(Spawner& spawner, const platform::Resources& resources);

}  // namespace nimbrel::layout
