/*
 * Turns group volumes in decibels into linear gains and passes each sound's resulting gain to the
 * device. started_ holds the handle, group and own volume of sounds begun here; a parameter change
 * drops those that have ended and sets the gain of the rest anew.
 */
#include "platform/audio/audio_mixer.h"

#include <cmath>

namespace nimbrel::platform {

namespace {
constexpr float kSilentDecibels = -80.0f;

float linear(float decibels) {
  // Written so that NaN is silence too.
  if (!(decibels > kSilentDecibels)) return 0.0f;
  // -20 dB gives 0.1; values above 0 dB give more than 1.
  return std::pow(10.0f, decibels / 20.0f);
}
}  // namespace

AudioMixer::AudioMixer(AudioDevice& device) : device_(device) {}

bool AudioMixer::setFloat(const std::string& name, float decibels) {
  Parameter* p = parameter(name);
  if (!p) return false;
  p->decibels = decibels;
  reapply();
  return true;
}

std::optional<float> AudioMixer::getFloat(const std::string& name) const {
  for (const auto& p : parameters_)
    if (name == p.name) return p.decibels;
  return std::nullopt;
}

AudioMixerGroup AudioMixer::parentOf(AudioMixerGroup) {
  return AudioMixerGroup::Master;
}

float AudioMixer::gain(AudioMixerGroup group) const {
  float g = linear(groupDecibels(group));
  // The recursion ends at Master: with Music and Master both at -20 dB, Music yields 0.1 * 0.1 =
  // 0.01.
  if (group != AudioMixerGroup::Master) g *= gain(parentOf(group));
  return g;
}

AudioVoice AudioMixer::start(const AudioClip& clip, float volume, bool loop,
                             AudioMixerGroup group) {
  forgetEnded();
  AudioVoice v = device_.start(clip, volume * gain(group), loop);
  // The volume is stored without the group gain, which reapply() multiplies in afresh; from a
  // stored product, a sound started in a silenced group could never become audible.
  if (v) started_.push_back({v, group, volume});
  return v;
}

void AudioMixer::stop(AudioVoice voice) {
  device_.stop(voice);
  std::erase_if(started_, [&](const Started& s) { return s.voice == voice; });
}

bool AudioMixer::isPlaying(AudioVoice voice) {
  return device_.isPlaying(voice);
}

AudioMixer::Parameter* AudioMixer::parameter(const std::string& name) {
  for (auto& p : parameters_)
    if (name == p.name) return &p;
  return nullptr;
}

float AudioMixer::groupDecibels(AudioMixerGroup group) const {
  for (const auto& p : parameters_)
    if (p.group == group) return p.decibels;
  return 0.0f;
}

void AudioMixer::forgetEnded() {
  std::erase_if(started_, [&](const Started& s) { return !device_.isPlaying(s.voice); });
}

void AudioMixer::reapply() {
  forgetEnded();
  for (const auto& s : started_) device_.setGain(s.voice, s.volume * gain(s.group));
}

}  // namespace nimbrel::platform
