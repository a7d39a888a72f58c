/*
 * Keeps a table of channels above the backend that makes the sound, and gives out handles of
 * channel index plus serial. Before a handle is looked up, reap() frees the channels the backend
 * reports finished, so find() judges it by current state. A start writes its table entry only once
 * the backend has accepted the sound.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>

namespace nimbrel::platform {

namespace {
// NaN and negative gains are silence; the output cannot amplify past full scale.
float clampGain(float g) {
  return g > 0.0f ? std::min(g, 1.0f) : 0.0f;
}
}  // namespace

AudioDevice::AudioDevice(int32_t channels) : channels_(size_t(std::max(channels, 1))) {}

AudioVoice AudioDevice::start(const AudioClip& clip, float gain, bool loop) {
  if (clip.samples().empty()) return {};
  reap();
  int32_t ch = freeChannel();
  if (ch < 0) return {};
  gain = clampGain(gain);
  if (!backendStart(ch, clip, gain, loop)) return {};
  // Bound only after freeChannel(), whose resize can move the entries.
  Channel& c = channels_[size_t(ch)];
  c = {nextSerial_++, true, clip.name, gain, loop};
  return {ch, c.serial};
}

void AudioDevice::setGain(AudioVoice voice, float gain) {
  reap();
  if (Channel* c = find(voice)) {
    c->gain = clampGain(gain);
    backendSetGain(voice.channel, c->gain);
  }
}

void AudioDevice::setOutputPaused(bool paused) {
  if (paused == outputPaused_) return;
  outputPaused_ = paused;
  backendPause(paused);
}

void AudioDevice::stop(AudioVoice voice) {
  reap();
  if (Channel* c = find(voice)) {
    backendStop(voice.channel);
    // A halted channel reports itself finished at once: take that report now, before the
    // channel can carry a new sound that the stale report would end.
    reap();
    // Covers a backend that reports nothing on a stop; c is still valid, since reap() never
    // resizes the table.
    c->busy = false;
  }
}

bool AudioDevice::isPlaying(AudioVoice voice) {
  reap();
  return find(voice) != nullptr;
}

std::optional<float> AudioDevice::gain(AudioVoice voice) {
  reap();
  if (Channel* c = find(voice)) return c->gain;
  return std::nullopt;
}

std::vector<PlayingSound> AudioDevice::playing() {
  reap();
  std::vector<PlayingSound> out;
  for (size_t i = 0; i < channels_.size(); ++i) {
    const Channel& c = channels_[i];
    if (c.busy) out.push_back({{int32_t(i), c.serial}, c.clip, c.gain, c.loop});
  }
  return out;
}

AudioDevice::Channel* AudioDevice::find(AudioVoice voice) {
  if (voice.channel < 0 || size_t(voice.channel) >= channels_.size()) return nullptr;
  Channel& c = channels_[size_t(voice.channel)];
  // An ended sound's entry keeps its serial until the next start, so the serial alone would still
  // match.
  return c.busy && c.serial == voice.serial ? &c : nullptr;
}

int32_t AudioDevice::freeChannel() {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (!channels_[i].busy) return int32_t(i);
  // With 8 channels busy this asks for 16 and returns 8, the first new index; if none are added,
  // start() gives an empty handle.
  auto old = channels_.size();
  int32_t now = backendGrow(int32_t(old * 2));
  if (now <= int32_t(old)) return -1;
  channels_.resize(size_t(now));
  return int32_t(old);
}

void AudioDevice::reap() {
  // The backend appends, so old reports must go first or they would end newer sounds.
  finished_.clear();
  backendFinished(finished_);
  for (int32_t ch : finished_)
    if (ch >= 0 && size_t(ch) < channels_.size()) channels_[size_t(ch)].busy = false;
}

}  // namespace nimbrel::platform
