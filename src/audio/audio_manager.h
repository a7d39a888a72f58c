#pragma once

#include <cstdint>

#include "common/audio_types.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/base/audio_clip.h"
#include "platform/base/math.h"
#include "platform/scene/game_object.h"

namespace nimbrel {

/// Audio objects and channel volumes; find the run's one manager through shared().
// A manager is the shared one from its construction to its destruction, or until a host
// that builds a scene with another one names that one.
class AudioManager {
 public:
  AudioManager();
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  /// The registered manager, or nullptr before the layout registered one.
  static AudioManager* shared();
  /// Makes manager the shared one; it must live until it is replaced or the run ends.
  static void setShared(AudioManager* manager);

  platform::AudioMixerGroup masterGroup = platform::AudioMixerGroup::Master;
  /// The mixer SetVolume sets; nullptr means the current scene's mixer.
  platform::AudioMixer* masterMixer = nullptr;
  platform::AudioMixerGroup musicGroup = platform::AudioMixerGroup::Music;
  platform::AudioMixerGroup soundGroup = platform::AudioMixerGroup::Sound;
  /// Decibels of the lowest volume above 0.
  int32_t lowestDeciblesBeforeMute = -20;

  /// A one-shot appended as emitter's last child, removed after the clip's length.
  platform::AudioSource* Play(const platform::AudioClipPtr& clip, platform::GameObject& emitter,
                              float volume = 1.0f, float pitch = 1.0f);
  /// A one-shot at a world point, without a parent, removed after the clip's length.
  platform::AudioSource* Play(const platform::AudioClipPtr& clip, const platform::Vec3& point,
                              float volume = 1.0f, float pitch = 1.0f);
  /// A loop in the music group under emitter; the caller destroys its object to stop it.
  platform::AudioSource* PlayLoop(const platform::AudioClipPtr& clip, platform::GameObject& emitter,
                                  float volume, float pitch);
  /// A loop in the music group at a world point; the caller destroys its object to stop it.
  platform::AudioSource* PlayLoop(const platform::AudioClipPtr& clip, const platform::Vec3& point,
                                  float volume, float pitch);
  /// Sets one channel to a 0 to 100 volume in decibels (0 mutes); other values do nothing.
  void SetVolume(AudioChannel channel, int32_t volume);

 private:
  platform::AudioSource* createSource(const platform::AudioClipPtr& clip,
                                      platform::GameObject* emitter, const platform::Vec3& point,
                                      float volume, float pitch, bool music);
  platform::AudioMixer* mixer() const;
};

}  // namespace nimbrel
