/*
 * Tracks when sounds would end without playing them: starting a clip stores its end time on the
 * clock, and the finished query compares those times with the clock's present reading.
 */
#include <chrono>

#include "platform/audio/audio_device.h"

namespace nimbrel::platform {

namespace {
// The count a freshly opened SDL_mixer device has, so both backends grow alike.
constexpr int32_t kInitialChannels = 8;

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SilentAudioDevice::SilentAudioDevice(std::function<double()> clock)
    : AudioDevice(kInitialChannels),
      clock_(clock ? std::move(clock) : steadySeconds),
      endsAt_(size_t(kInitialChannels)) {}

bool SilentAudioDevice::backendStart(int32_t channel, const AudioClip& clip, float, bool loop) {
  // A loop gets no end time, so it runs until stopped; a clip of 22050 samples started at 10.0
  // ends at 10.5.
  endsAt_[size_t(channel)] = loop ? std::nullopt : std::optional(clock_() + double(clip.length()));
  return true;
}

void SilentAudioDevice::backendStop(int32_t channel) {
  endsAt_[size_t(channel)].reset();
}

int32_t SilentAudioDevice::backendGrow(int32_t count) {
  endsAt_.resize(size_t(count));
  return count;
}

void SilentAudioDevice::backendFinished(std::vector<int32_t>& channels) {
  double now = clock_();
  for (size_t i = 0; i < endsAt_.size(); ++i) {
    if (endsAt_[i] && *endsAt_[i] <= now) {
      // Cleared so that the next call does not report this channel again.
      endsAt_[i].reset();
      channels.push_back(int32_t(i));
    }
  }
}

}  // namespace nimbrel::platform
