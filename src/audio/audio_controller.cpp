/*
 * Turns a sound or music enumerator into a clip from the layout's lists, plays it through the
 * shared AudioManager and hands back the game object that carries the source. The calls are static
 * and reach the lists through I, which awake sets; without it they play nothing. Each switch lives
 * in three places, a static flag, a channel volume and the settings store, and its setter writes
 * them in that order. Only the one-shot of a SoundType looks at its flag; the other calls start
 * their source whatever the switches say.
 */
#include "audio/audio_controller.h"

#include <string>

#include "audio/audio_manager.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/store/settings_store.h"

namespace nimbrel {

namespace {
constexpr const char* kMusicKey = "MusicState";
constexpr const char* kSoundKey = "SoundState";

// A missing clip is a fault of the layout, never of the player: say so and play nothing.
platform::AudioClipPtr clipAt(const std::vector<platform::AudioClipPtr>& clips, int32_t index,
                              const char* array, const char* type) {
  // The range is tested before the element is read, and an empty slot counts as missing too.
  if (index >= 0 && size_t(index) < clips.size() && clips[size_t(index)])
    return clips[size_t(index)];
  platform::Log::error(std::string("AudioController: ") + array + " has no clip for " + type + " " +
                       std::to_string(index) + " (it holds " + std::to_string(clips.size()) +
                       "); the layout must give one per value");
  return nullptr;
}

AudioManager* manager() {
  AudioManager* m = AudioManager::shared();
  if (!m) platform::Log::error("AudioController: no AudioManager was registered at start-up");
  return m;
}

platform::GameObject* oneShot(const platform::AudioClipPtr& clip) {
  AudioManager* m = clip ? manager() : nullptr;
  platform::AudioSource* s =
      m ? m->Play(clip, AudioController::I->gameObject(), 1.0f, 1.0f) : nullptr;
  return s ? &s->gameObject() : nullptr;
}

// Without a parent the call goes to the overload that takes a point, so the loop hangs under no
// other object.
platform::GameObject* loop(const platform::AudioClipPtr& clip, platform::GameObject* parent) {
  AudioManager* m = clip ? manager() : nullptr;
  if (!m) return nullptr;
  platform::AudioSource* s =
      parent ? m->PlayLoop(clip, *parent, 1.0f, 1.0f) : m->PlayLoop(clip, {}, 1.0f, 1.0f);
  return s ? &s->gameObject() : nullptr;
}

// Saves at once. With no scene or store nothing is written, and the switch holds only in its
// static flag.
void writeSwitch(const char* key, bool v) {
  platform::Scene* scene = platform::Scene::current();
  platform::SettingsStore* store = scene ? scene->services().store : nullptr;
  if (!store) return;
  store->setBool(key, v);
  store->save();
}
}  // namespace

void AudioController::play(SoundType type) {
  if (!soundState_ || !I) return;
  oneShot(clipAt(I->sounds, int32_t(type), "sounds", "SoundType"));
}

platform::GameObject* AudioController::playLoop(MusicType type, platform::GameObject* parent) {
  if (!I) return nullptr;
  return loop(clipAt(I->music, int32_t(type), "music", "MusicType"), parent);
}

platform::GameObject* AudioController::playLoop(SoundType type, platform::GameObject* parent) {
  if (!I) return nullptr;
  return loop(clipAt(I->sounds, int32_t(type), "sounds", "SoundType"), parent);
}

platform::GameObject* AudioController::play(MusicType type) {
  if (!I) return nullptr;
  return oneShot(clipAt(I->music, int32_t(type), "music", "MusicType"));
}

bool AudioController::musicState() {
  return musicState_;
}

void AudioController::musicState(bool v) {
  musicState_ = v;
  setVolume(int32_t(v ? VolumeType::Max : VolumeType::Off), AudioChannel::Music);
  writeSwitch(kMusicKey, v);
}

bool AudioController::soundState() {
  return soundState_;
}

void AudioController::soundState(bool v) {
  soundState_ = v;
  setVolume(int32_t(v ? VolumeType::Max : VolumeType::Off), AudioChannel::Sound);
  writeSwitch(kSoundKey, v);
}

void AudioController::setVolume(int32_t volume, AudioChannel channel) {
  if (AudioManager* m = manager()) m->SetVolume(channel, volume);
}

void AudioController::resetStatics() {
  I.reset();
  musicState_ = false;
  soundState_ = false;
}

void AudioController::awake() {
  if (!I) I = this;
}

// Goes through the setters so that the mixer follows the stored values. They also write back what
// was just read, and a missing store or key means off.
void AudioController::start() {
  platform::SettingsStore* store = scene().services().store;
  musicState(store && store->getBool(kMusicKey, false));
  soundState(store && store->getBool(kSoundKey, false));
}

}  // namespace nimbrel
