#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbrel::content {

inline constexpr float kSampleRate = 44100.0f;

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class Filter { None, LowPass, BandPass, HighPass };

/// Attack, decay and release in seconds; the decay falls toward sustain (0 to 1) exponentially.
struct Envelope {
  float attack = 0.004f;
  float decay = 0.15f;
  float sustain = 0.7f;
  float release = 0.08f;
};

/// One synthesised note: oscillator, pitch sweep, envelope and filter.
struct Voice {
  Wave wave = Wave::Sine;
  float hz = 440.0f;
  float sweep = 1.0f;  // the pitch ends at hz * sweep when the release starts
  float held = 0.1f;   // seconds before the release
  Envelope env;
  float gain = 1.0f;
  Filter filter = Filter::None;
  float cutoff = 2000.0f;
  float cutoffSweep = 1.0f;  // the cutoff ends at cutoff * cutoffSweep
  float resonance = 0.0f;    // 0 to 0.95
  float detuneCents = 0.0f;  // a second oscillator this far above, mixed in equally
  float vibratoSemitones = 0.0f;
  float vibratoHz = 5.5f;
  float pulseWidth = 0.5f;
  uint32_t seed = 1;
  int coarse = 1;  // render every n-th sample and interpolate, for dull sounds only

  float seconds() const { return held + env.release; }
};

/// The note's samples, from silence back to silence.
std::vector<float> render(const Voice& v);
/// Band-passed noise that repeats every n samples without a seam.
std::vector<float> loopingNoise(std::size_t n, float centreHz, uint32_t seed);
/// The sine of a phase given in turns from 0 to 1, from a table.
float sineTurns(float phase);
/// The frequency of a MIDI note number.
float midiHz(float note);

/// A mono float mix being composed. A looping mix folds whatever runs past its end back onto
/// its start, so the loop joins without a seam.
class Mix {
 public:
  explicit Mix(float seconds, bool loop = false);

  void add(const std::vector<float>& sound, float atSeconds, float gain = 1.0f);
  void play(const Voice& v, float atSeconds, float gain = 1.0f) { add(render(v), atSeconds, gain); }
  /// Scales every sample, for shaping a whole mix by hand.
  std::vector<float>& samples() { return samples_; }

  /// Removes any offset, soft-limits (harder for a higher drive), scales to the peak (0 to 1)
  /// and, for one-shot sounds, fades the ends so playback never clicks.
  std::vector<int16_t> finish(float peak, float drive = 1.2f) const;

 private:
  std::vector<float> samples_;
  bool loop_;
};

}  // namespace nimbrel::content
