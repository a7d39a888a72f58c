#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_limiter.h"
#include "platform/audio/mixed_sound.h"
#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {

// SDL_mixer reports ends on its audio thread (or inside a halt); the main thread drains them.
std::mutex finishedMutex;
std::vector<int32_t> finishedChannels;
bool deviceOpen = false;  // the finished callback is global: one SDL device at a time

void SDLCALL onChannelFinished(int channel) {
  std::lock_guard lock(finishedMutex);
  finishedChannels.push_back(channel);
}

// The mix is summed in floats, which SDL does not clip at full scale; the limiter then brings
// every sum under it. Runs on the audio thread, the only user of the limiter.
void SDLCALL limitMix(void* limiter, Uint8* stream, int len) {
  int frames = len / int(2 * sizeof(float));
  static_cast<AudioLimiter*>(limiter)->process(reinterpret_cast<float*>(stream), size_t(frames), 2);
}

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice(int32_t channels, int frequency, Uint16 format, int outChannels)
      : AudioDevice(channels),
        frequency_(frequency),
        format_(format),
        outChannels_(outChannels),
        limiter_(frequency) {
    deviceOpen = true;
    Mix_ChannelFinished(onChannelFinished);
    if (format_ == AUDIO_F32SYS && outChannels_ == 2)
      Mix_SetPostMix(limitMix, &limiter_);
    else
      Log::warning("Audio: the output is not stereo floats; loud moments may clip");
    // Sounds are mixed in on the audio thread from their own samples (SDL_mixer hands the
    // stream over silent); its channels serve only an output of another format.
    if (format_ == AUDIO_F32SYS) Mix_HookMusic(onMix, this);
  }
  ~SdlAudioDevice() override {
    Mix_HookMusic(nullptr, nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (auto& [id, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard lock(finishedMutex);
    finishedChannels.clear();
    deviceOpen = false;
  }
  bool silent() const override { return false; }

 protected:
  bool backendStart(int32_t channel, const AudioClip& clip, float gain, bool loop) override {
    if (format_ == AUDIO_F32SYS) {
      std::lock_guard lock(soundsMutex_);
      if (size_t(channel) >= sounds_.size()) sounds_.resize(size_t(channel) + 1);
      sounds_[size_t(channel)] = MixedSound{samplesOf(clip), 0.0, gain, loop};
      return true;
    }
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return false;
    backendSetGain(channel, gain);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) == channel) return true;
    Log::warning("Audio: cannot play " + clip.name + ": " + Mix_GetError());
    return false;
  }
  void backendSetGain(int32_t channel, float gain) override {
    {
      std::lock_guard lock(soundsMutex_);
      if (size_t(channel) < sounds_.size() && sounds_[size_t(channel)]) {
        sounds_[size_t(channel)]->gain = gain;
        return;
      }
    }
    Mix_Volume(channel, int(std::lround(gain * float(MIX_MAX_VOLUME))));
  }
  void backendStop(int32_t channel) override {
    {
      std::lock_guard lock(soundsMutex_);
      if (size_t(channel) < sounds_.size() && sounds_[size_t(channel)]) {
        sounds_[size_t(channel)].reset();
        return;
      }
    }
    Mix_HaltChannel(channel);
  }
  int32_t backendGrow(int32_t count) override { return Mix_AllocateChannels(count); }
  void backendFinished(std::vector<int32_t>& channels) override {
    std::lock_guard lock(finishedMutex);
    channels.insert(channels.end(), finishedChannels.begin(), finishedChannels.end());
    finishedChannels.clear();
  }

 private:
  struct Chunk {
    std::vector<Uint8> data;  // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };

  static void SDLCALL onMix(void* self, Uint8* stream, int len) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const size_t frames = size_t(len) / (sizeof(float) * size_t(device->outChannels_));
    const double step = double(AudioClip::kSampleRate) / double(device->frequency_);
    std::lock_guard lock(device->soundsMutex_);
    for (size_t ch = 0; ch < device->sounds_.size(); ++ch) {
      auto& sound = device->sounds_[ch];
      if (!sound ||
          sound->mixInto(reinterpret_cast<float*>(stream), frames, device->outChannels_, step))
        continue;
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

  // Each clip is converted once, on its first play.
  Mix_Chunk* chunkFor(const AudioClip& clip) {
    auto it = chunks_.find(clip.id);
    if (it != chunks_.end()) return it->second.chunk;
    Chunk c;
    if (!convert(clip, c.data)) return nullptr;
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), Uint32(c.data.size()));
    if (!c.chunk) {
      Log::warning("Audio: cannot load " + clip.name + ": " + Mix_GetError());
      return nullptr;
    }
    return chunks_.emplace(clip.id, std::move(c)).first->second.chunk;
  }

  bool convert(const AudioClip& clip, std::vector<Uint8>& out) const {
    SDL_AudioCVT cvt;
    int need = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, AudioClip::kSampleRate, format_,
                                 Uint8(outChannels_), frequency_);
    size_t bytes = clip.samples().size() * sizeof(int16_t);
    size_t mult = need > 0 ? size_t(cvt.len_mult) : 1;
    if (need < 0 || bytes > size_t(INT_MAX) / mult) {
      Log::warning("Audio: cannot convert " + clip.name + ": " + SDL_GetError());
      return false;
    }
    out.resize(bytes * mult);
    std::memcpy(out.data(), clip.samples().data(), bytes);
    if (need == 0) return true;
    cvt.buf = out.data();
    cvt.len = int(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      Log::warning("Audio: cannot convert " + clip.name + ": " + SDL_GetError());
      return false;
    }
    out.resize(size_t(cvt.len_cvt));
    return true;
  }

  int frequency_;
  Uint16 format_;
  int outChannels_;
  std::unordered_map<uint64_t, Chunk> chunks_;
  AudioLimiter limiter_;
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
  // Floats, so that the sum of many sounds is not clipped before the limiter sees it; SDL
  // converts to what the hardware takes after the limiter.
  if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_F32SYS, 2, 1024) != 0) {
    Log::info(std::string("Audio: no output (") + Mix_GetError() + "); sound is silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  return std::make_unique<SdlAudioDevice>(Mix_AllocateChannels(-1), frequency, format, channels);
}

}  // namespace

std::unique_ptr<AudioDevice> openAudioDevice() {
  if (auto d = openSdl()) return d;
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace nimbrel::platform
