#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/base/audio_clip.h"

namespace nimbrel::platform {

/// The mixer's output groups; Music and Sound route into Master.
enum class AudioMixerGroup { Master, Music, Sound };

/// Output groups with their volume parameters in dB ("MasterVolume", "MusicVolume", "SoundVolume").
// Every sound plays at its volume times the gain of its group chain, re-applied on each change.
class AudioMixer {
 public:
  /// The device must outlive the mixer.
  explicit AudioMixer(AudioDevice& device);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// Sets a parameter in decibels; false (and nothing changes) for an unknown name.
  bool setFloat(const std::string& name, float decibels);
  /// The parameter's value in decibels, or nothing for an unknown name.
  std::optional<float> getFloat(const std::string& name) const;
  /// Product of 10^(dB/20) from group up to Master; -80 dB or below in the chain is silence.
  float gain(AudioMixerGroup group) const;
  static AudioMixerGroup parentOf(AudioMixerGroup group);

  /// Starts clip at volume (0 to 1) in group; used by AudioSource.
  AudioVoice start(const AudioClip& clip, float volume, bool loop, AudioMixerGroup group);
  void stop(AudioVoice voice);
  bool isPlaying(AudioVoice voice);
  AudioDevice& device() const { return device_; }

 private:
  struct Parameter {
    const char* name;
    AudioMixerGroup group;
    float decibels;
  };
  struct Started {
    AudioVoice voice;
    AudioMixerGroup group;
    float volume;
  };
  Parameter* parameter(const std::string& name);
  float groupDecibels(AudioMixerGroup group) const;
  void forgetEnded();
  void reapply();

  AudioDevice& device_;
  std::array<Parameter, 3> parameters_{{{"MasterVolume", AudioMixerGroup::Master, 0.0f},
                                        {"MusicVolume", AudioMixerGroup::Music, 0.0f},
                                        {"SoundVolume", AudioMixerGroup::Sound, 0.0f}}};
  std::vector<Started> started_;
};

}  // namespace nimbrel::platform
