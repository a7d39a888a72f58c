/*
 * Plays at most one sound per source, keeping its mixer and handle so that a stop ends just that
 * sound.
 */
#include "platform/audio/audio_source.h"

#include "platform/scene/scene.h"

namespace nimbrel::platform {

AudioSource::~AudioSource() {
  stop();
}

void AudioSource::play() {
  // Comes before the checks, so a play() that cannot start still ends the previous sound.
  stop();
  if (!clip || !isActiveAndEnabled()) return;
  mixer_ = scene().services().mixer;
  if (mixer_) voice_ = mixer_->start(*clip, volume, loop, outputGroup);
}

void AudioSource::stop() {
  if (mixer_ && voice_) mixer_->stop(voice_);
  voice_ = {};
}

bool AudioSource::isPlaying() const {
  return mixer_ && voice_ && mixer_->isPlaying(voice_);
}

}  // namespace nimbrel::platform
