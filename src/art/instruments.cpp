/*
 * Builds the game's instruments out of synthesiser voices and plays them into a mix that the
 * caller owns. A voice is a plain value: one helper sets its wave, pitch, length and envelope,
 * others return a changed copy, and an instrument may adjust further fields before playing it.
 * Most instruments layer two or more voices or shape a single one, scaling each layer from the
 * caller's gain so the balance holds at any loudness. Times are in seconds from the start of the
 * mix.
 */
#include "art/instruments.h"

namespace nimbrel::content {

Voice note(Wave wave, float hz, float held, Envelope env, float gain) {
  Voice v;
  v.wave = wave;
  v.hz = hz;
  v.held = held;
  v.env = env;
  v.gain = gain;
  return v;
}

Voice filtered(Voice v, Filter f, float cutoff, float sweep, float resonance) {
  v.filter = f;
  v.cutoff = cutoff;
  v.cutoffSweep = sweep;
  v.resonance = resonance;
  return v;
}

Voice swept(Voice v, float sweep) {
  v.sweep = sweep;
  return v;
}

// The upper partials are not whole multiples of the pitch, which gives the metallic ring; each is
// quieter and shorter than the one below. At 440 Hz they lie at about 1214 and 2376 Hz.
void bell(Mix& m, float hz, float at, float decay, float gain) {
  m.play(note(Wave::Sine, hz, decay, {0.002f, decay * 0.6f, 0.0f, decay * 0.5f}), at, gain);
  m.play(note(Wave::Sine, hz * 2.76f, decay * 0.4f, {0.001f, decay * 0.25f, 0.0f, decay * 0.2f}),
         at, gain * 0.35f);
  m.play(note(Wave::Sine, hz * 5.4f, decay * 0.2f, {0.001f, decay * 0.1f, 0.0f, decay * 0.1f}), at,
         gain * 0.15f);
}

void coin(Mix& m, float hz, float at, float gain) {
  Voice v = filtered(note(Wave::Square, hz, 0.045f, {0.001f, 0.2f, 0.8f, 0.01f}), Filter::LowPass,
                     6000.0f);
  m.play(v, at, gain * 0.5f);
  // The second note reuses the voice, so wave and filter carry over. It sounds about a fourth
  // higher, 988 Hz going to about 1319, and starts just as the first one's hold of 0.045 s ends.
  v.hz = hz * 1.335f;
  v.held = 0.2f;
  v.env = {0.001f, 0.12f, 0.0f, 0.08f};
  m.play(v, at + 0.045f, gain * 0.5f);
  // 2.67 is twice 1.335, so the bell rings an octave above the second note.
  bell(m, hz * 2.67f, at + 0.045f, 0.15f, gain * 0.2f);
}

void brass(Mix& m, float hz, float at, float held, float gain) {
  Voice v = note(Wave::Saw, hz, held, {0.025f, 0.25f, 0.75f, 0.18f});
  v.detuneCents = 9.0f;
  m.play(filtered(v, Filter::LowPass, 900.0f, 3.0f), at, gain);
}

// Each tick draws its own cutoff, seed, time and strength, the last between half and full gain.
// The caller's dice move on with every tick, so changing the count shifts whatever is drawn from
// them afterwards. A count of zero plays nothing.
void crackle(Mix& m, Dice& dice, int count, float from, float to, float gain) {
  for (int i = 0; i < count; ++i) {
    Voice v = filtered(note(Wave::Noise, 1, 0.006f, {0.0005f, 0.004f, 0.0f, 0.01f}),
                       Filter::BandPass, dice.range(1500.0f, 5000.0f), 1.0f, 0.5f);
    v.seed = dice.next();
    m.play(v, dice.range(from, to), gain * dice.range(0.5f, 1.0f));
  }
}

// The slow attack and 0.9 s release let one chord melt into the next.
void pad(Mix& m, float hz, float at, float held, float gain) {
  Voice v = filtered(note(Wave::Saw, hz, held, {0.45f, 0.8f, 0.8f, 0.9f}), Filter::LowPass, 900.0f);
  v.detuneCents = 12.0f;
  v.coarse = 4;
  m.play(v, at, gain);
}

void pluck(Mix& m, float hz, float at, float held, float gain) {
  m.play(filtered(note(Wave::Triangle, hz, held, {0.003f, 0.25f, 0.0f, 0.2f}), Filter::LowPass,
                  2500.0f),
         at, gain);
}

void softBass(Mix& m, float hz, float at, float held, float gain) {
  Voice v =
      filtered(note(Wave::Triangle, hz, held, {0.01f, 0.5f, 0.6f, 0.25f}), Filter::LowPass, 500.0f);
  v.coarse = 4;
  m.play(v, at, gain);
  // Assigning a new note drops the filter and every other setting, so coarse has to be set again.
  v = note(Wave::Sine, hz, held, {0.01f, 0.5f, 0.6f, 0.25f});
  v.coarse = 4;
  m.play(v, at, gain * 0.6f);
}

void drivingBass(Mix& m, float hz, float at, float held, float gain) {
  Voice v = filtered(note(Wave::Saw, hz, held, {0.003f, 0.12f, 0.5f, 0.05f}), Filter::LowPass,
                     1400.0f, 0.35f, 0.3f);
  v.detuneCents = 6.0f;
  v.coarse = 2;
  m.play(v, at, gain);
  // The sine is a fresh voice without detune or filter, which keeps the low end steady under the
  // moving saw.
  v = note(Wave::Sine, hz, held, {0.003f, 0.2f, 0.7f, 0.05f});
  v.coarse = 4;
  m.play(v, at, gain * 0.5f);
}

void stab(Mix& m, float hz, float at, float held, float gain) {
  Voice v = filtered(note(Wave::Square, hz, held, {0.002f, 0.08f, 0.3f, 0.06f}), Filter::LowPass,
                     2200.0f, 0.5f);
  v.pulseWidth = 0.3f;
  v.detuneCents = 8.0f;
  m.play(v, at, gain);
}

void lead(Mix& m, float hz, float at, float held, float gain) {
  Voice v = filtered(note(Wave::Square, hz, held, {0.005f, 0.15f, 0.7f, 0.08f}), Filter::LowPass,
                     3200.0f);
  v.pulseWidth = 0.4f;
  // Only notes held longer than 0.3 s get vibrato; on shorter ones there is no time to hear it.
  v.vibratoSemitones = held > 0.3f ? 0.15f : 0.0f;
  m.play(v, at, gain);
  m.play(note(Wave::Triangle, hz * 2.0f, held, {0.005f, 0.15f, 0.5f, 0.08f}), at, gain * 0.2f);
}

// A falling sine makes the thump, and a few milliseconds of noise add the click of the beater.
void kick(Mix& m, float at, float gain) {
  m.play(swept(note(Wave::Sine, 150, 0.12f, {0.001f, 0.16f, 0.0f, 0.1f}), 0.3f), at, gain);
  m.play(filtered(note(Wave::Noise, 1, 0.004f, {0.0005f, 0.004f, 0.0f, 0.006f}), Filter::LowPass,
                  3000.0f),
         at, gain * 0.3f);
}

void snare(Mix& m, float at, float gain) {
  Voice noise = filtered(note(Wave::Noise, 1, 0.06f, {0.001f, 0.09f, 0.0f, 0.1f}), Filter::BandPass,
                         1800.0f, 1.0f, 0.2f);
  // The fixed seed gives every hit the same noise.
  noise.seed = 5;
  m.play(noise, at, gain);
  m.play(swept(note(Wave::Triangle, 190, 0.05f, {0.001f, 0.06f, 0.0f, 0.05f}), 0.8f), at,
         gain * 0.5f);
}

// Open and closed differ only in hold, decay and release, so both sound like one cymbal.
void hat(Mix& m, float at, float gain, bool open) {
  Voice v = filtered(note(Wave::Noise, 1, open ? 0.12f : 0.015f,
                          {0.001f, open ? 0.2f : 0.03f, 0.0f, open ? 0.08f : 0.02f}),
                     Filter::HighPass, 7000.0f);
  v.seed = 11;
  m.play(v, at, gain);
}

void shaker(Mix& m, float at, float gain) {
  Voice v =
      filtered(note(Wave::Noise, 1, 0.02f, {0.01f, 0.04f, 0.0f, 0.03f}), Filter::BandPass, 6000.0f);
  v.seed = 13;
  m.play(v, at, gain);
}

}  // namespace nimbrel::content
