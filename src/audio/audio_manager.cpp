/*
 * Makes a game object with an audio source for each clip played, and turns channel volumes into
 * decibels for the mixer. The Play and PlayLoop overloads all end in createSource, where one flag
 * decides the group, the looping and whether the object is removed by itself. The shared pointer
 * does not own its manager: the constructor sets it, so the manager built last is the shared one
 * unless setShared names another.
 */
#include "audio/audio_manager.h"

#include "platform/base/log.h"
#include "platform/scene/scene.h"

namespace nimbrel {

namespace {
AudioManager* sharedManager = nullptr;

// The volume formula is int32 arithmetic; on overflow it wraps like two's complement
// instead of being undefined.
int32_t wrapAdd(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t wrapMul(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) * uint32_t(b));
}
int32_t wrapNeg(int32_t a) {
  return int32_t(0u - uint32_t(a));
}

// Maps the volume onto a straight line from lowest up to 0 dB. With lowest at -20 the factor is 20
// / 5 = 4, so 100 gives -20 + 400 / 20 = 0 and 50 gives -10. The division drops fractions, so 1 to
// 4 all give -20. Zero is off the line and gets -100.
float decibelsFor(int32_t volume, int32_t lowest) {
  if (volume == 0) return -100.0f;
  return float(wrapAdd(lowest, wrapMul(wrapNeg(lowest) / 5, volume) / 20));
}

const char* parameterOf(AudioChannel channel) {
  switch (channel) {
    case AudioChannel::Master:
      return "MasterVolume";
    case AudioChannel::Sound:
      return "SoundVolume";
    case AudioChannel::Music:
      return "MusicVolume";
  }
  // Reached only by a value outside the enumerators; SetVolume then sets nothing.
  return nullptr;
}
}  // namespace

AudioManager::AudioManager() {
  sharedManager = this;
}

AudioManager::~AudioManager() {
  // The test keeps a newer shared manager in place when an older one is destroyed.
  if (sharedManager == this) sharedManager = nullptr;
}

AudioManager* AudioManager::shared() {
  return sharedManager;
}

void AudioManager::setShared(AudioManager* manager) {
  sharedManager = manager;
}

platform::AudioSource* AudioManager::Play(const platform::AudioClipPtr& clip,
                                          platform::GameObject& emitter, float volume,
                                          float pitch) {
  return createSource(clip, &emitter, {}, volume, pitch, false);
}

platform::AudioSource* AudioManager::Play(const platform::AudioClipPtr& clip,
                                          const platform::Vec3& point, float volume, float pitch) {
  return createSource(clip, nullptr, point, volume, pitch, false);
}

platform::AudioSource* AudioManager::PlayLoop(const platform::AudioClipPtr& clip,
                                              platform::GameObject& emitter, float volume,
                                              float pitch) {
  return createSource(clip, &emitter, {}, volume, pitch, true);
}

platform::AudioSource* AudioManager::PlayLoop(const platform::AudioClipPtr& clip,
                                              const platform::Vec3& point, float volume,
                                              float pitch) {
  return createSource(clip, nullptr, point, volume, pitch, true);
}

void AudioManager::SetVolume(AudioChannel channel, int32_t volume) {
  const char* name = parameterOf(channel);
  platform::AudioMixer* m = mixer();
  if (name && m) m->setFloat(name, decibelsFor(volume, lowestDeciblesBeforeMute));
}

platform::AudioSource* AudioManager::createSource(const platform::AudioClipPtr& clip,
                                                  platform::GameObject* emitter,
                                                  const platform::Vec3& point, float volume,
                                                  float pitch, bool music) {
  // An emitter's own scene wins over the current one, so the new object lands in the same scene as
  // its parent. The point matters only when there is no emitter.
  platform::Scene* scene = emitter ? &emitter->scene() : platform::Scene::current();
  if (!clip || !scene) {
    platform::Log::error("AudioManager: nothing to play (no clip or no scene)");
    return nullptr;
  }
  platform::GameObject* object = scene->createObject("Audio: " + clip->name);
  object->setPosition(emitter ? emitter->position() : point);
  if (emitter) object->setParent(emitter, true);
  auto* source = object->addComponent<platform::AudioSource>();
  source->clip = clip;
  source->volume = volume;
  source->pitch = pitch;
  source->outputGroup = music ? musicGroup : soundGroup;
  // A channel takes its loop flag when it starts, so the flag goes in before play.
  source->loop = music;
  source->play();
  // Only one-shots are timed for removal; a loop stays until its object is destroyed.
  if (!music) scene->destroyAfter(object, clip->length());
  return source;
}

// Looks the scene's mixer up on each call, so it follows a change of scene.
platform::AudioMixer* AudioManager::mixer() const {
  if (masterMixer) return masterMixer;
  platform::Scene* scene = platform::Scene::current();
  return scene ? scene->services().mixer : nullptr;
}

}  // namespace nimbrel
