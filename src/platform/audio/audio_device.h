#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/audio_clip.h"

namespace nimbrel::platform {

/// One start of a clip on a channel; keep it to stop or change exactly that sound.
// The serial makes the handle of an ended sound miss a later sound on the same channel.
struct AudioVoice {
  int32_t channel = -1;
  uint64_t serial = 0;
  explicit operator bool() const { return channel >= 0; }
  bool operator==(const AudioVoice&) const = default;
};

/// What a busy channel is playing, as the device last applied it.
struct PlayingSound {
  AudioVoice voice;
  std::string clip;
  float gain = 0.0f;
  bool loop = false;
};

/// The audio output: clips on channels, each at a linear gain 0 to 1; main thread only.
// Channels are kept here, the same for every backend; a backend only makes the sound.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Starts clip on a free channel, adding channels when all are busy; check the handle.
  AudioVoice start(const AudioClip& clip, float gain, bool loop);
  /// Changes the gain of a sound still playing.
  void setGain(AudioVoice voice, float gain);
  void stop(AudioVoice voice);
  bool isPlaying(AudioVoice voice);
  /// The gain a playing sound has now, or nothing once it has ended.
  std::optional<float> gain(AudioVoice voice);
  /// Every sound playing now, by channel.
  std::vector<PlayingSound> playing();
  int32_t channelCount() const { return int32_t(channels_.size()); }
  /// True for the backend that makes no sound.
  virtual bool silent() const = 0;
  /// Holds the output silent, every sound kept where it is, while the game is out of sight;
  /// the game itself runs on.
  void setOutputPaused(bool paused);
  bool outputPaused() const { return outputPaused_; }

 protected:
  explicit AudioDevice(int32_t channels);
  virtual bool backendStart(int32_t channel, const AudioClip& clip, float gain, bool loop) = 0;
  virtual void backendSetGain(int32_t channel, float gain) = 0;
  virtual void backendStop(int32_t channel) = 0;
  /// Grows to count channels and returns how many there are now.
  virtual int32_t backendGrow(int32_t count) = 0;
  /// Appends the channels whose sound ended by itself since the last call.
  virtual void backendFinished(std::vector<int32_t>& channels) = 0;
  virtual void backendPause(bool) {}

 private:
  struct Channel {
    uint64_t serial = 0;
    bool busy = false;
    std::string clip;
    float gain = 0.0f;
    bool loop = false;
  };
  Channel* find(AudioVoice voice);
  int32_t freeChannel();
  void reap();

  std::vector<Channel> channels_;
  std::vector<int32_t> finished_;
  uint64_t nextSerial_ = 1;
  bool outputPaused_ = false;
};

/// Silent, but a one-shot ends once its clip's length has passed on clock (seconds).
// Keeps channels and gains exactly as the sounding device does, for headless runs and tests.
class SilentAudioDevice final : public AudioDevice {
 public:
  explicit SilentAudioDevice(std::function<double()> clock = {});
  bool silent() const override { return true; }

 protected:
  bool backendStart(int32_t channel, const AudioClip& clip, float gain, bool loop) override;
  void backendSetGain(int32_t, float) override {}
  void backendStop(int32_t channel) override;
  int32_t backendGrow(int32_t count) override;
  void backendFinished(std::vector<int32_t>& channels) override;

 private:
  std::function<double()> clock_;
  std::vector<std::optional<double>> endsAt_;  // per channel; empty while idle or looping
};

/// The SDL2_mixer device, or the silent one without audio output; keep it past every scene.
// The fallback writes one info line to the log and never fails.
std::unique_ptr<AudioDevice> openAudioDevice();

}  // namespace nimbrel::platform
