/*
 * Shows the countdown to the next energy unit for a limited time. show() restarts that time, and
 * update() counts it down in unscaled seconds and redraws, hiding the object when it runs out or
 * the energy timer stops.
 */
#include "flow/energy_wait.h"

#include <algorithm>

#include "economy/energy.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace nimbrel {

std::string EnergyWait::text(int32_t secondsToNext) {
  const int32_t s = std::max(0, secondsToNext);
  const int32_t part = s % 60;
  std::string out = "next energy in ";
  out += std::to_string(s / 60);
  // Pads the seconds to two digits: 65 gives 1:05.
  out += part < 10 ? ":0" : ":";
  out += std::to_string(part);
  return out;
}

void EnergyWait::show() {
  left_ = seconds;
  gameObject().setActive(true);
  if (!redraw()) gameObject().setActive(false);
}

void EnergyWait::update() {
  left_ -= platform::Time::unscaledDeltaTime();
  if (left_ <= 0.0f || !redraw()) gameObject().setActive(false);
}

// The energy's own countdown is the one truth of when the next unit comes.
bool EnergyWait::redraw() {
  Energy* energy = Energy::I.get();
  if (!energy || !energy->isTimerRunnig) return false;
  if (field) field->setText(text(energy->countdownValue));
  return true;
}

}  // namespace nimbrel
