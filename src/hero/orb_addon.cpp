/*
 * Turns particle hits on enemies into damage based on Data::orbDamage, but only while the orb is
 * not being steered or dragged.
 */
#include "hero/orb_addon.h"

#include <cmath>

#include "battle/foe.h"
#include "common/numbers.h"
#include "common/tags.h"
#include "economy/data.h"
#include "hero/orb.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

int64_t OrbAddon::particleDamage(int64_t orbDamage) {
  // Rounding up means a positive orb damage deals at least 1: 110 gives 4.4 and so 5.
  return toInt64Saturated(double(std::ceil(float(orbDamage) * 0.04f)));
}

void OrbAddon::onParticleCollision(platform::GameObject& other) {
  if (!other.compareTag(tags::ENEMY) || Orb::isFollowing) return;
  if (auto* enemy = other.getComponent<Foe>())
    enemy->takeDamageFrom(DamageSource::OrbParticles, particleDamage(Data::orbDamage));
}

}  // namespace nimbrel
