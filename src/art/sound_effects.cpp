/*
 * Synthesises the game's short sounds. Each maker lays voices and instrument notes into a Mix at
 * chosen start times, then calls finish, which removes the offset, scales to the given peak and
 * converts to 16-bit samples. The gains inside a maker therefore set the balance between its
 * layers, while the number passed to finish sets how loud the clip is. soundEffects() wraps the
 * makers in clips that run them later, so building the list renders nothing.
 */
#include "art/sound_effects.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "art/instruments.h"

namespace nimbrel::content {

namespace {

using Samples = std::vector<int16_t>;

Samples click() {
  Mix m(0.05f);
  m.play(swept(note(Wave::Sine, 2200, 0.012f, {0.001f, 0.01f, 0.0f, 0.02f}), 0.55f), 0.001f);
  // The oscillator draws noise without reading its phase, so the pitch of 1 given to noise notes
  // here and below sets no tone; the filter shapes the colour.
  m.play(filtered(note(Wave::Noise, 1, 0.004f, {0.0005f, 0.003f, 0.0f, 0.004f}), Filter::BandPass,
                  4000.0f),
         0.001f, 0.4f);
  return m.finish(0.5f);
}

Samples cardUpgrade() {
  Mix m(0.55f);
  m.play(swept(note(Wave::Sine, 500, 0.12f, {0.005f, 0.1f, 0.0f, 0.05f}), 3.0f), 0.0f, 0.25f);
  // midiHz(88) is about 1319 Hz and midiHz(93) is 1760 Hz, so the second bell answers a fourth
  // higher.
  bell(m, midiHz(88), 0.0f, 0.3f, 0.6f);
  bell(m, midiHz(93), 0.07f, 0.4f, 0.7f);
  return m.finish(0.7f);
}

Samples cardUpgradeX5() {
  Mix m(0.85f);
  const float notes[] = {84, 88, 91, 96, 100};
  for (int i = 0; i < 5; ++i) {
    float at = 0.055f * float(i);
    // The run climbs in steps of 55 ms, and its last bell, at 0.22 s, is given twice the length of
    // the others.
    bell(m, midiHz(notes[i]), at, i == 4 ? 0.5f : 0.25f, 0.6f);
    // Twelve notes down halves the frequency, so a softer tone doubles each bell an octave below.
    m.play(note(Wave::Triangle, midiHz(notes[i] - 12), 0.06f, {0.003f, 0.05f, 0.3f, 0.08f}), at,
           0.3f);
  }
  return m.finish(0.75f);
}

Samples cardUpgradeX10() {
  Mix m(1.2f);
  // Three short repeats of one note at 0, 0.11 and 0.22 s lead into the chord. The chord, its
  // bass, the bell and the noise all use 0.34 s and must move together.
  for (int i = 0; i < 3; ++i) brass(m, midiHz(67), 0.11f * float(i), 0.08f, 0.5f);
  for (float midi : {60.0f, 64.0f, 67.0f, 72.0f}) brass(m, midiHz(midi), 0.34f, 0.55f, 0.4f);
  brass(m, midiHz(48), 0.34f, 0.55f, 0.5f);
  bell(m, midiHz(96), 0.34f, 0.5f, 0.35f);
  m.play(filtered(note(Wave::Noise, 1, 0.2f, {0.01f, 0.5f, 0.0f, 0.4f}), Filter::HighPass, 5000.0f),
         0.34f, 0.25f);
  return m.finish(0.85f);
}

Samples cardUpgradeEarnings() {
  Mix m(1.0f);
  const float notes[] = {100, 98, 96, 95, 93, 91, 89, 88, 86};
  float at = 0.0f;
  for (int i = 0; i < 9; ++i) {
    coin(m, midiHz(notes[i] - 12), at, 0.6f);
    // The gap shrinks from 70 ms by 3 ms a coin, so the falling run speeds up: starts are 0, 0.07,
    // 0.137 and so on to 0.476 s, which leaves the last coin about half a second to ring.
    at += 0.07f - 0.003f * float(i);
  }
  return m.finish(0.7f);
}

Samples earningsCollection() {
  Mix m(0.7f);
  // Uneven gaps keep the coins from sounding like a steady beat. The two arrays are read in step,
  // so they need equal lengths.
  const float times[] = {0.0f, 0.05f, 0.11f, 0.16f, 0.24f};
  const float notes[] = {83, 86, 83, 88, 91};
  for (int i = 0; i < 5; ++i) coin(m, midiHz(notes[i]), times[i], 0.6f);
  bell(m, midiHz(100), 0.3f, 0.3f, 0.3f);
  return m.finish(0.7f);
}

Samples newGame() {
  Mix m(1.4f);
  m.play(filtered(note(Wave::Noise, 1, 0.55f, {0.25f, 0.3f, 0.6f, 0.3f}), Filter::BandPass, 300.0f,
                  10.0f, 0.6f),
         0.0f, 0.8f);
  // The rising tone is held for 0.45 s, the moment the chord and bell below come in; changing one
  // time means changing the others.
  m.play(swept(note(Wave::Sine, 200, 0.45f, {0.05f, 0.3f, 0.8f, 0.1f}), 4.0f), 0.0f, 0.3f);
  for (float midi : {72.0f, 76.0f, 79.0f, 84.0f}) {
    Voice v = note(Wave::Saw, midiHz(midi), 0.5f, {0.02f, 0.3f, 0.6f, 0.4f});
    v.detuneCents = 10.0f;
    m.play(filtered(v, Filter::LowPass, 2500.0f), 0.45f, 0.25f);
  }
  bell(m, midiHz(96), 0.45f, 0.5f, 0.4f);
  return m.finish(0.85f);
}

Samples energyLuck() {
  Mix m(0.5f);
  Voice v = filtered(note(Wave::Square, midiHz(52), 0.14f, {0.005f, 0.1f, 0.8f, 0.04f}),
                     Filter::LowPass, 1200.0f);
  v.detuneCents = 15.0f;
  m.play(v, 0.0f);
  // The same voice is used again four semitones lower and held longer. The first note ends at 0.14
  // s plus a 0.04 s release, so starting at 0.19 s leaves a short silence between the two.
  v.hz = midiHz(48);
  v.held = 0.18f;
  m.play(v, 0.19f);
  return m.finish(0.7f);
}

Samples win() {
  Mix m(1.6f);
  const float run[] = {72, 76, 79};
  // Three quick notes at 0, 0.12 and 0.24 s set a pulse, and the long top note with its chord and
  // bass falls on the next step, 0.36 s.
  for (int i = 0; i < 3; ++i) {
    Voice v = filtered(note(Wave::Square, midiHz(run[i]), 0.09f, {0.003f, 0.08f, 0.6f, 0.05f}),
                       Filter::LowPass, 3500.0f);
    v.pulseWidth = 0.25f;
    m.play(v, 0.12f * float(i), 0.4f);
  }
  Voice top = filtered(note(Wave::Square, midiHz(84), 0.85f, {0.005f, 0.3f, 0.6f, 0.3f}),
                       Filter::LowPass, 3500.0f);
  top.pulseWidth = 0.25f;
  top.vibratoSemitones = 0.25f;
  m.play(top, 0.36f, 0.4f);
  for (float midi : {60.0f, 64.0f, 67.0f}) brass(m, midiHz(midi), 0.36f, 0.85f, 0.3f);
  m.play(note(Wave::Triangle, midiHz(48), 0.85f, {0.01f, 0.4f, 0.6f, 0.3f}), 0.36f, 0.6f);
  bell(m, midiHz(96), 0.36f, 0.4f, 0.3f);
  bell(m, midiHz(91), 0.5f, 0.4f, 0.25f);
  bell(m, midiHz(100), 0.65f, 0.5f, 0.25f);
  return m.finish(0.85f);
}

Samples lose() {
  Mix m(1.6f);
  const float notes[] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i) {
    bool last = i == 3;
    // The first three notes last 0.26 s plus 0.06 s of release, just under the 0.33 s spacing, so
    // they stay separate. The last is held longer, sags to 0.94 of its pitch and wavers more.
    Voice v = note(Wave::Triangle, midiHz(notes[i]), last ? 0.5f : 0.26f,
                   {0.02f, 0.2f, 0.7f, last ? 0.4f : 0.06f});
    v.vibratoSemitones = last ? 0.35f : 0.1f;
    v.sweep = last ? 0.94f : 1.0f;
    m.play(v, 0.33f * float(i), 0.6f);
    // Two octaves down is a quarter of the frequency. Sharing the held time and envelope makes
    // both layers start and stop together, while the bend and vibrato stay on the upper one.
    Voice low =
        filtered(note(Wave::Square, midiHz(notes[i] - 24), v.held, v.env), Filter::LowPass, 600.0f);
    m.play(low, 0.33f * float(i), 0.35f);
  }
  return m.finish(0.75f);
}

Samples revive() {
  Mix m(1.2f);
  m.play(swept(note(Wave::Sine, 220, 0.8f, {0.05f, 0.3f, 0.7f, 0.25f}), 4.0f), 0.0f, 0.5f);
  // The notes use five pitches of the octave with no semitone neighbours, so bells that start 70
  // ms apart can ring over each other without clashing.
  const float notes[] = {84, 86, 88, 91, 93, 96, 98, 100, 103, 105};
  for (int i = 0; i < 10; ++i) bell(m, midiHz(notes[i]), 0.07f * float(i), 0.2f, 0.25f);
  m.play(filtered(note(Wave::Noise, 1, 0.5f, {0.3f, 0.3f, 0.3f, 0.3f}), Filter::HighPass, 6000.0f),
         0.1f, 0.12f);
  return m.finish(0.8f);
}

Samples vantorShoot() {
  Mix m(0.065f);
  Voice v = filtered(swept(note(Wave::Square, 1600, 0.04f, {0.001f, 0.03f, 0.2f, 0.02f}), 0.35f),
                     Filter::LowPass, 5000.0f);
  v.pulseWidth = 0.3f;
  m.play(v, 0.0f);
  m.play(swept(note(Wave::Sine, 2400, 0.03f, {0.001f, 0.02f, 0.0f, 0.02f}), 0.5f), 0.0f, 0.3f);
  // The lowest peak in the set, for a clip of just 65 ms.
  return m.finish(0.28f);
}

Samples trapezoidShoot() {
  Mix m(0.17f);
  m.play(filtered(swept(note(Wave::Square, 520, 0.09f, {0.002f, 0.06f, 0.3f, 0.06f}), 0.4f),
                  Filter::LowPass, 2500.0f),
         0.0f);
  m.play(
      filtered(note(Wave::Noise, 1, 0.03f, {0.001f, 0.02f, 0.0f, 0.03f}), Filter::LowPass, 1500.0f),
      0.0f, 0.4f);
  return m.finish(0.45f);
}

Samples tricherShoot() {
  Mix m(0.2f);
  Voice v = filtered(swept(note(Wave::Saw, 1100, 0.035f, {0.001f, 0.025f, 0.2f, 0.02f}), 0.45f),
                     Filter::LowPass, 4000.0f);
  // Three identical shots 45 ms apart, fading through gains of 1, 0.8 and 0.6.
  for (int i = 0; i < 3; ++i) m.play(v, 0.045f * float(i), 1.0f - 0.2f * float(i));
  return m.finish(0.45f);
}

Samples thinkerShoot() {
  Mix m(0.25f);
  Voice v = swept(note(Wave::Sine, 420, 0.1f, {0.005f, 0.1f, 0.6f, 0.12f}), 2.0f);
  // A depth of 3 semitones at 28 Hz swings the pitch by about 17 percent either way, fast enough
  // to be heard as a warble rather than a bend.
  v.vibratoSemitones = 3.0f;
  v.vibratoHz = 28.0f;
  m.play(v, 0.0f);
  // The second layer changes wave and pitch alone, so it keeps the sweep, vibrato and envelope and
  // moves in step an octave above.
  v.wave = Wave::Triangle;
  v.hz = 840;
  m.play(v, 0.0f, 0.4f);
  return m.finish(0.45f);
}

// Every part repeats a whole number of times per second, so the one-second clip loops cleanly.
Samples driverShoot() {
  // Must equal the length of the mix's buffer, because the loop below writes s[i] for each i under
  // kN.
  constexpr int kN = 44100;
  Mix m(1.0f, true);
  std::vector<float>& s = m.samples();
  std::vector<float> fizz = loopingNoise(kN, 3000.0f, 7);
  // The integer remainder keeps the phase exact however far the clip has run. At 110 Hz, sample
  // 401 gives 44110 % 44100 = 10, a phase of 10 / 44100. The frequency must be a whole number for
  // the cycle to close at kN.
  auto cyclePhase = [](int hz, int i) { return float((int64_t(hz) * i) % kN) / float(kN); };
  for (int i = 0; i < kN; ++i) {
    float hum = 0.0f;
    for (int h = 1; h <= 8; ++h) {
      float weight = 1.0f / (float(h) * std::sqrt(float(h)));
      hum += weight * sineTurns(cyclePhase(110 * h, i));
      // A second, quieter series at 112 Hz beats against the first: harmonic h beats 2h times a
      // second, again a whole number.
      hum += 0.5f * weight * sineTurns(cyclePhase(112 * h, i));
    }
    float throb = 0.8f + 0.2f * sineTurns(cyclePhase(6, i));
    // The quarter turn makes this half of one minus a cosine, so the fizz starts from silence at
    // the seam and swells four times a second. sineTurns wraps the phase when the sum passes 1.
    float gate = 0.5f - 0.5f * sineTurns(cyclePhase(4, i) + 0.25f);
    s[size_t(i)] = hum * throb * 0.5f + fizz[size_t(i)] * gate * 1.2f;
  }
  return m.finish(0.5f);
}

Samples enemyDestroy() {
  Mix m(0.55f);
  // The fixed seed makes the crackle come out the same on each run.
  Dice dice(3);
  m.play(filtered(note(Wave::Noise, 1, 0.12f, {0.001f, 0.15f, 0.3f, 0.3f}), Filter::LowPass,
                  5000.0f, 0.06f),
         0.0f);
  m.play(swept(note(Wave::Sine, 140, 0.1f, {0.001f, 0.12f, 0.2f, 0.1f}), 0.35f), 0.0f, 0.9f);
  crackle(m, dice, 6, 0.04f, 0.3f, 0.35f);
  return m.finish(0.8f);
}

Samples vantorDestroy() {
  Mix m(1.3f);
  Dice dice(4);
  m.play(filtered(note(Wave::Noise, 1, 0.4f, {0.002f, 0.5f, 0.35f, 0.8f}), Filter::LowPass, 4000.0f,
                  0.04f),
         0.0f);
  Voice rumble =
      filtered(note(Wave::Noise, 1, 0.7f, {0.01f, 0.6f, 0.5f, 0.5f}), Filter::LowPass, 250.0f);
  // Noise voices with equal seeds draw identical samples, so the rumble sets a seed of its own.
  rumble.seed = 9;
  m.play(rumble, 0.0f, 1.4f);
  m.play(swept(note(Wave::Sine, 100, 0.25f, {0.001f, 0.3f, 0.3f, 0.3f}), 0.3f), 0.0f, 1.0f);
  crackle(m, dice, 12, 0.05f, 0.9f, 0.4f);
  return m.finish(0.95f);
}

Samples orbHit() {
  Mix m(0.15f);
  m.play(swept(note(Wave::Sine, 320, 0.05f, {0.001f, 0.06f, 0.2f, 0.06f}), 0.4f), 0.0f);
  m.play(filtered(swept(note(Wave::Saw, 1800, 0.03f, {0.001f, 0.02f, 0.0f, 0.02f}), 0.5f),
                  Filter::LowPass, 3000.0f),
         0.0f, 0.3f);
  return m.finish(0.5f);
}

}  // namespace

std::vector<platform::AudioClipPtr> soundEffects() {
  using Maker = Samples (*)();
  struct Entry {
    const char* name;
    Maker make;
  };
  // Callers index the result by SoundEffect, so the order here must follow that enum. The array
  // has a fixed size: an entry too many fails to compile, but a missing one leaves a null name and
  // maker at the end.
  static constexpr Entry kEntries[kSoundEffectCount] = {
      {"Click", click},
      {"CardUpgrade", cardUpgrade},
      {"CardUpgradeX5", cardUpgradeX5},
      {"CardUpgradeX10", cardUpgradeX10},
      {"CardUpgradeEarnings", cardUpgradeEarnings},
      {"EarningsCollection", earningsCollection},
      {"NewGame", newGame},
      {"EnergyLuck", energyLuck},
      {"Win", win},
      {"Lose", lose},
      {"Revive", revive},
      {"VantorShoot", vantorShoot},
      {"TrapezoidShoot", trapezoidShoot},
      {"TricherShoot", tricherShoot},
      {"ThinkerShoot", thinkerShoot},
      {"DriverShoot", driverShoot},
      {"EnemyDestroy", enemyDestroy},
      {"VantorDestroy", vantorDestroy},
      {"OrbHit", orbHit},
  };
  std::vector<platform::AudioClipPtr> out;
  // The closure copies the function pointer and holds no reference to the loop variable, so it can
  // run long after this function returns.
  for (const Entry& e : kEntries)
    out.push_back(platform::AudioClip::later(
        e.name, [make = e.make] { return std::make_shared<const Samples>(make()); }));
  return out;
}

}  // namespace nimbrel::content
