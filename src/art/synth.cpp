/*
 * Turns voice descriptions into samples and mixes them into clips. render runs each sample through
 * an oscillator, a filter and an envelope, optionally at a reduced rate that is then interpolated
 * back up. Mix adds such sounds into one float buffer, where levels may exceed 1, and finish
 * brings the total into range and converts it. Noise comes from seeded dice, so equal input gives
 * equal output.
 */
#include "art/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "art/random.h"

namespace nimbrel::content {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kTableSize = 4096;

// The extra entry repeats the start of the cycle, so interpolating from the last cell, 4095, can
// read its right-hand neighbour.
const std::array<float, kTableSize + 1>& sineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i) t[size_t(i)] = std::sin(kTwoPi * float(i) / kTableSize);
    return t;
  }();
  return table;
}

// phase in [0, 1)
float sine(float phase) {
  const auto& t = sineTable();
  float f = phase * kTableSize;
  int i = int(f);
  float frac = f - float(i);
  return t[size_t(i)] + (t[size_t(i) + 1] - t[size_t(i)]) * frac;
}

// Softens the jump of a naive saw or square so it does not alias.
float polyBlep(float t, float dt) {
  // Covers the first step after a jump, running from -1 up to 0; the branch below covers the last
  // step before it, from 0 up to 1. Subtracted from a saw, they bring both sides of the jump to 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Cheaper than floor, which is a library call on plain x86-64.
float wrap01(float x) {
  // The cast truncates towards zero, so a negative input leaves a negative fraction: -0.25 becomes
  // 0.75.
  float f = x - float(int(x));
  return f < 0.0f ? f + 1.0f : f;
}

// Wraps a phase that is below 2 back into [0, 1).
float turn(float x) {
  return x >= 1.0f ? x - 1.0f : x;
}

class Oscillator {
 public:
  explicit Oscillator(const Voice& v) : wave_(v.wave), width_(v.pulseWidth), dice_(v.seed) {}
  float next(float dt) {
    float out = 0.0f;
    switch (wave_) {
      case Wave::Sine:
        out = sine(phase_);
        break;
      case Wave::Triangle:
        // The quarter-turn shift starts the wave at 0 and rising, as the sine does, so a note does
        // not open with a step.
        out = 1.0f - 4.0f * std::fabs(turn(phase_ + 0.25f) - 0.5f);
        break;
      case Wave::Saw:
        out = 2.0f * phase_ - 1.0f - polyBlep(phase_, dt);
        break;
      case Wave::Square:
        // The first correction smooths the rise at phase 0; the second is shifted so that its own
        // zero falls on the drop at width_.
        out = (phase_ < width_ ? 1.0f : -1.0f) + polyBlep(phase_, dt) -
              polyBlep(turn(phase_ + 1.0f - width_), dt);
        break;
      case Wave::Noise:
        out = dice_.unit() * 2.0f - 1.0f;
        break;
    }
    phase_ += dt;
    if (phase_ >= 1.0f) phase_ = wrap01(phase_);
    return out;
  }

 private:
  Wave wave_;
  float width_;
  Dice dice_;
  float phase_ = 0.0f;
};

// A state-variable filter that stays stable while its cutoff moves.
class SweptFilter {
 public:
  // More resonance means less damping: 0 gives k = 2, and the cap at 0.95 keeps k at 0.1 or above,
  // so the filter does not ring for ever.
  SweptFilter(Filter mode, float resonance, float rate = kSampleRate)
      : mode_(mode), k_(2.0f - 2.0f * std::min(resonance, 0.95f)), rate_(rate) {}
  void tune(float hz) {
    // The tangent runs off to infinity at half the sample rate, hence the limit at 0.45 of it.
    // Until tune has run the coefficients are zero, so it must come before next.
    float g = std::tan(3.14159265f * std::clamp(hz, 20.0f, rate_ * 0.45f) / rate_);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  float next(float x) {
    if (mode_ == Filter::None) return x;
    float v3 = x - s2_;
    float v1 = a1_ * s1_ + a2_ * v3;
    float v2 = s2_ + a2_ * s1_ + a3_ * v3;
    s1_ = 2.0f * v1 - s1_;
    s2_ = 2.0f * v2 - s2_;
    if (mode_ == Filter::LowPass) return v2;
    // Scaling by the damping holds the gain at the centre frequency to 1 whatever the resonance.
    if (mode_ == Filter::BandPass) return v1 * k_;
    return x - k_ * v1 - v2;
  }

 private:
  Filter mode_;
  float k_;
  float rate_;
  float a1_ = 0, a2_ = 0, a3_ = 0, s1_ = 0, s2_ = 0;
};

class Contour {
 public:
  // Times become sample counts of at least 1, so a zero time is safe to divide by. The decay
  // factor leaves e^-5, under 1 percent, of the distance to the sustain level after the decay
  // time.
  Contour(const Envelope& e, float rate)
      : attackStep_(1.0f / std::max(e.attack * rate, 1.0f)),
        decayFactor_(std::exp(-5.0f / std::max(e.decay * rate, 1.0f))),
        sustain_(e.sustain),
        releaseSamples_(std::max(e.release * rate, 1.0f)) {}
  float next(bool held) {
    // The release falls from whatever level was reached, even in mid-attack. Halfway through, the
    // squared curve is down to a quarter.
    if (!held) return level_ * square(1.0f - std::min(released_++ / releaseSamples_, 1.0f));
    if (rising_ < 1.0f) {
      rising_ = std::min(1.0f, rising_ + attackStep_);
      level_ = rising_;
      return level_;
    }
    excess_ *= decayFactor_;
    level_ = sustain_ + (1.0f - sustain_) * excess_;
    return level_;
  }

 private:
  static float square(float x) { return x * x; }
  float attackStep_, decayFactor_, sustain_, releaseSamples_;
  float rising_ = 0.0f, excess_ = 1.0f, level_ = 0.0f, released_ = 0.0f;
};

float softLimit(float x) {
  // The curve reaches exactly 1 at 3, since 3 * 36 / 108 = 1, so the clamp joins it without a
  // step.
  x = std::clamp(x, -3.0f, 3.0f);
  return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

}  // namespace

float sineTurns(float phase) {
  return sine(wrap01(phase));
}

float midiHz(float note) {
  return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

namespace {

std::vector<float> renderAt(const Voice& v, float rate) {
  int heldSamples = int(v.held * rate);
  std::vector<float> out(size_t(heldSamples + int(v.env.release * rate)) + 1);
  Oscillator a(v), b(v);
  SweptFilter filter(v.filter, v.resonance, rate);
  Contour contour(v.env, rate);
  // Taking the root over the held samples spreads the sweep evenly in pitch: a sweep of 0.5 over
  // 100 samples multiplies by about 0.9931 each time and ends at half the frequency.
  float hzStep = std::pow(v.sweep, 1.0f / float(std::max(heldSamples, 1)));
  float cutStep = std::pow(v.cutoffSweep, 1.0f / float(std::max(heldSamples, 1)));
  float detune = std::pow(2.0f, v.detuneCents / 1200.0f);
  float hz = v.hz, cut = v.cutoff, vibPhase = 0.0f, vibStep = v.vibratoHz / rate;
  bool sweeping = v.cutoffSweep != 1.0f;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    bool held = int(i) < heldSamples;
    // Tuning needs a tangent, so a moving cutoff is refreshed once in 16 samples. The first sample
    // always tunes, as the filter has no coefficients before that.
    if (i == 0 || (held && sweeping && i % 16 == 0)) filter.tune(cut);
    float dt = hz / rate;
    if (v.vibratoSemitones > 0.0f) {
      dt *= 1.0f + 0.0578f * v.vibratoSemitones * sine(vibPhase);
      vibPhase = turn(vibPhase + vibStep);
    }
    float x = a.next(dt);
    // Averaging the two oscillators keeps the level the same as one.
    if (v.detuneCents != 0.0f) x = 0.5f * (x + b.next(dt * detune));
    out[i] = filter.next(x) * contour.next(held) * v.gain;
    if (held) {
      hz *= hzStep;
      cut *= cutStep;
    }
  }
  return out;  // the extra last sample stays silent
}

}  // namespace

std::vector<float> render(const Voice& v) {
  int step = std::max(v.coarse, 1);
  if (step == 1) return renderAt(v, kSampleRate);
  std::vector<float> low = renderAt(v, kSampleRate / float(step));
  // Each gap between neighbouring low-rate samples yields step output samples, plus one silent
  // sample at the end: 5 samples at step 4 give 17.
  std::vector<float> out((low.size() - 1) * size_t(step) + 1);
  for (size_t i = 0; i + 1 < low.size(); ++i) {
    for (int k = 0; k < step; ++k) {
      out[i * size_t(step) + size_t(k)] = low[i] + (low[i + 1] - low[i]) * float(k) / float(step);
    }
  }
  return out;
}

std::vector<float> loopingNoise(std::size_t n, float centreHz, uint32_t seed) {
  std::vector<float> white(n), out(n);
  Dice dice(seed);
  for (float& x : white) x = dice.unit() * 2.0f - 1.0f;
  SweptFilter filter(Filter::BandPass, 0.3f);
  filter.tune(centreHz);
  // The first pass only settles the filter, so the second starts where the loop ends.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < n; ++i) out[i] = filter.next(white[i]);
  }
  return out;
}

Mix::Mix(float seconds, bool loop) : samples_(size_t(seconds * kSampleRate)), loop_(loop) {}

// Negative start times count as 0. What runs past the end is dropped, or in a loop wraps round
// onto the beginning, so a tail carries across the seam.
void Mix::add(const std::vector<float>& sound, float atSeconds, float gain) {
  size_t n = samples_.size();
  if (n == 0) return;
  size_t at = size_t(std::max(0.0f, atSeconds) * kSampleRate);
  for (size_t i = 0; i < sound.size(); ++i) {
    size_t k = at + i;
    if (k >= n) {
      if (!loop_) break;
      k %= n;
    }
    samples_[k] += sound[i] * gain;
  }
}

std::vector<int16_t> Mix::finish(float peak, float drive) const {
  std::vector<float> s = samples_;
  double sum = 0.0;
  for (float x : s) sum += x;
  float mean = s.empty() ? 0.0f : float(sum / double(s.size()));
  float top = 1e-9f;
  // Subtracts the mean in place while finding the loudest sample, so the peak is that of the
  // centred signal. The tiny starting value keeps silence from dividing by zero.
  for (float& x : s) top = std::max(top, std::fabs(x -= mean));
  float limited = softLimit(drive);
  // Dividing by the limiter's own value at full drive puts the loudest sample at 1. More drive
  // lifts the quiet parts: at drive 3, a half-level sample comes out near 0.93.
  for (float& x : s) x = softLimit(drive * x / top) / limited;
  // A 3 ms fade at each end, or a quarter of a very short clip, stops clicks. Loops get none,
  // since it would leave a dip at the seam.
  size_t fade = loop_ ? 0 : std::min(s.size() / 4, size_t(0.003f * kSampleRate));
  for (size_t i = 0; i < fade; ++i) {
    float g = float(i) / float(fade);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    out[i] = int16_t(std::lround(std::clamp(s[i] * peak, -1.0f, 1.0f) * 32767.0f));
  return out;
}

}  // namespace nimbrel::content
