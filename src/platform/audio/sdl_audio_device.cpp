#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_limiter.h"
#include "platform/audio/mixed_sound.h"
#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {

// Sounds end on the audio thread; the main thread drains them.
std::mutex finishedMutex;
std::vector<int32_t> finishedChannels;
bool deviceOpen = false;  // the finished callback is global: one SDL device at a time

constexpr int32_t kFirstChannels = 8;  // more are added when all are busy

void onChannelFinished(int channel) {
  std::lock_guard lock(finishedMutex);
  finishedChannels.push_back(channel);
}

// The mix is summed in floats, which SDL does not clip at full scale; the limiter then brings
// every sum under it. Runs on the audio thread, the only user of the limiter.
void SDLCALL limitMix(void* limiter, Uint8* stream, int len) {
  int frames = len / int(2 * sizeof(float));
  static_cast<AudioLimiter*>(limiter)->process(reinterpret_cast<float*>(stream), size_t(frames), 2);
}

// Every sound is mixed here, on the audio thread, from its clip's own samples into the
// device's stereo floats; SDL converts the finished mix to what the hardware takes.
class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice(int32_t channels, int frequency)
      : AudioDevice(channels), frequency_(frequency), limiter_(frequency) {
    deviceOpen = true;
    Mix_HookMusic(onMix, this);
    Mix_SetPostMix(limitMix, &limiter_);
  }
  ~SdlAudioDevice() override {
    Mix_HookMusic(nullptr, nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard lock(finishedMutex);
    finishedChannels.clear();
    deviceOpen = false;
  }
  bool silent() const override { return false; }

 protected:
  bool backendStart(int32_t channel, const AudioClip& clip, float gain, bool loop) override {
    std::lock_guard lock(soundsMutex_);
    if (size_t(channel) >= sounds_.size()) sounds_.resize(size_t(channel) + 1);
    sounds_[size_t(channel)] = MixedSound{samplesOf(clip), 0.0, gain, loop};
    return true;
  }
  void backendSetGain(int32_t channel, float gain) override {
    std::lock_guard lock(soundsMutex_);
    if (size_t(channel) < sounds_.size() && sounds_[size_t(channel)])
      sounds_[size_t(channel)]->gain = gain;
  }
  void backendStop(int32_t channel) override {
    std::lock_guard lock(soundsMutex_);
    if (size_t(channel) < sounds_.size()) sounds_[size_t(channel)].reset();
  }
  int32_t backendGrow(int32_t count) override { return count; }
  void backendFinished(std::vector<int32_t>& channels) override {
    std::lock_guard lock(finishedMutex);
    channels.insert(channels.end(), finishedChannels.begin(), finishedChannels.end());
    finishedChannels.clear();
  }
  void backendPause(bool paused) override { paused_ = paused; }

 private:
  static void SDLCALL onMix(void* self, Uint8* stream, int len) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // SDL_mixer hands over silence; paused, it stays so and no sound moves on.
    if (device->paused_) return;
    const size_t frames = size_t(len) / (sizeof(float) * 2);
    const double step = double(AudioClip::kSampleRate) / double(device->frequency_);
    std::lock_guard lock(device->soundsMutex_);
    for (size_t ch = 0; ch < device->sounds_.size(); ++ch) {
      auto& sound = device->sounds_[ch];
      if (!sound || sound->mixInto(reinterpret_cast<float*>(stream), frames, 2, step)) continue;
      sound.reset();
      onChannelFinished(int(ch));
    }
  }

  // A sound plays from its clip's own samples, kept alive while it plays; only a clip that no
  // shared pointer holds is copied.
  static std::shared_ptr<const std::vector<int16_t>> samplesOf(const AudioClip& clip) {
    if (auto owner = clip.weak_from_this().lock()) return {owner, &owner->samples()};
    return std::make_shared<const std::vector<int16_t>>(clip.samples());
  }

  int frequency_;
  AudioLimiter limiter_;
  std::atomic<bool> paused_{false};
  std::mutex soundsMutex_;                         // they are mixed on the audio thread
  std::vector<std::optional<MixedSound>> sounds_;  // by channel
};

std::unique_ptr<AudioDevice> openSdl() {
  if (deviceOpen) {
    Log::info("Audio: the output is already open; this device is silent");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::info(std::string("Audio: no output (") + SDL_GetError() + "); sound is silent");
    return nullptr;
  }
  // Stereo floats, whatever the hardware takes: the sum of many sounds is not clipped before
  // the limiter sees it, and SDL converts the limited mix once, at the device. Only the rate
  // may differ from the clips'.
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_F32SYS, 2, 1024, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    Log::info(std::string("Audio: no output (") + Mix_GetError() + "); sound is silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  if (format != AUDIO_F32SYS || channels != 2) {  // SDL_mixer was told to convert
    Log::info("Audio: the output is not stereo floats; sound is silent");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlAudioDevice>(kFirstChannels, frequency);
}

}  // namespace

std::unique_ptr<AudioDevice> openAudioDevice() {
  if (auto d = openSdl()) return d;
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace nimbrel::platform
