#pragma once

#include <cstdint>
#include <vector>

#include "common/audio_types.h"
#include "platform/base/audio_clip.h"
#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// The front end to sound, one in the scene; the layout fills sounds and music.
// Plays by enumerator and keeps the music and sound switches in the settings store.
class AudioController : public platform::Component {
 public:
  /// One clip per SoundType, in enumerator order (filled by the layout).
  std::vector<platform::AudioClipPtr> sounds;
  /// One clip per MusicType, in enumerator order (filled by the layout).
  std::vector<platform::AudioClipPtr> music;

  inline static platform::Ref<AudioController> I;

  /// A one-shot on the controller's object while the sound switch is on; else nothing.
  static void play(SoundType type);
  /// A loop of the track under parent; destroy the returned object to stop it.
  static platform::GameObject* playLoop(MusicType type, platform::GameObject* parent);
  /// A loop of the effect under parent, in the music group; destroy the object to stop it.
  static platform::GameObject* playLoop(SoundType type, platform::GameObject* parent);
  /// A one-shot of the track on the controller's object, in the sound group.
  static platform::GameObject* play(MusicType type);

  /// The music switch; setting it sets the music channel and saves "MusicState".
  static bool musicState();
  static void musicState(bool v);
  /// The sound switch; setting it sets the sound channel and saves "SoundState".
  static bool soundState();
  static void soundState(bool v);
  /// Sets a channel's 0 to 100 volume on the shared AudioManager.
  static void setVolume(int32_t volume, AudioChannel channel);

  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  void awake() override;
  void start() override;

 private:
  inline static bool musicState_ = false;
  inline static bool soundState_ = false;
};

}  // namespace nimbrel
