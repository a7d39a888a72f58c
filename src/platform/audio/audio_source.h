#pragma once

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/base/audio_clip.h"
#include "platform/scene/component.h"

namespace nimbrel::platform {

/// Plays a clip through the scene's mixer: set the fields, then play(); they are read then.
// It stops when stopped, disabled, deactivated or destroyed.
class AudioSource final : public Component {
 public:
  ~AudioSource() override;

  AudioClipPtr clip;
  /// 0 to 1, times the gain of the output group.
  float volume = 1.0f;
  /// Kept but not applied: the SDL2_mixer backend cannot resample, so set it to 1.
  float pitch = 1.0f;
  bool loop = false;
  AudioMixerGroup outputGroup = AudioMixerGroup::Master;

  /// Starts from the beginning; nothing while inactive, disabled, without clip or mixer.
  void play();
  void stop();
  bool isPlaying() const;
  /// The device channel of the current sound (empty when none was started).
  AudioVoice voice() const { return voice_; }

  void onDisable() override { stop(); }
  void onDestroy() override { stop(); }

 private:
  // The mixer is a service that outlives the scene; kept so a scene torn down without
  // callbacks still silences its sources.
  AudioMixer* mixer_ = nullptr;
  AudioVoice voice_;
};

}  // namespace nimbrel::platform
