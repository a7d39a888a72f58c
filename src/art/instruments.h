#pragma once

#include "art/random.h"
#include "art/synth.h"

namespace nimbrel::content {

/// Ready-made sounds played into a mix at a time in seconds; hz is the pitch where there is one.
Voice note(Wave wave, float hz, float held, Envelope env, float gain = 1.0f);
Voice filtered(Voice v, Filter f, float cutoff, float sweep = 1.0f, float resonance = 0.0f);
Voice swept(Voice v, float sweep);

/// A struck metal tone with quickly fading inharmonic partials.
void bell(Mix& m, float hz, float at, float decay, float gain);
/// The two-step coin ping.
void coin(Mix& m, float hz, float at, float gain);
/// A warm detuned saw that opens up as it is held.
void brass(Mix& m, float hz, float at, float held, float gain);
/// Short random ticks of filtered noise between two times.
void crackle(Mix& m, Dice& dice, int count, float from, float to, float gain);
void pad(Mix& m, float hz, float at, float held, float gain);
void pluck(Mix& m, float hz, float at, float held, float gain);
void softBass(Mix& m, float hz, float at, float held, float gain);
void drivingBass(Mix& m, float hz, float at, float held, float gain);
void stab(Mix& m, float hz, float at, float held, float gain);
void lead(Mix& m, float hz, float at, float held, float gain);
void kick(Mix& m, float at, float gain);
void snare(Mix& m, float at, float gain);
void hat(Mix& m, float at, float gain, bool open);
void shaker(Mix& m, float at, float gain);

}  // namespace nimbrel::content
