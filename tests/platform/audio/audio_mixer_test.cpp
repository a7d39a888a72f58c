/*
 * Tests sound from the mixer's group volumes down to the samples that leave the device. The first
 * part uses a silent device with a clock the test sets by hand, so gains, channels and the ends of
 * sounds are checked without waiting. The source tests add a scene on top and check that a
 * component's sound ends with it. The last part plays through SDL's disk driver in real time and
 * reads the written stream back; there the mixer must be gone and the device closed before the
 * file is read.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nimbrel::platform {
namespace {

constexpr float kHalfDecibels = -6.0206f;  // 10^(dB/20) = 0.5

// A 440 Hz sine. It starts at 0 and crosses 0 again and again, so tests that must find the exact
// first and last sample use a ramp instead.
AudioClipPtr toneClip(const std::string& name, float seconds, int16_t amplitude = 10000) {
  std::vector<int16_t> s(size_t(seconds * float(AudioClip::kSampleRate)));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(float(amplitude) * std::sin(float(i) * 2.0f * 3.14159265f * 440.0f /
                                               float(AudioClip::kSampleRate)));
  return AudioClip::make(name, std::move(s));
}

using nimbrel::testing::ScopedEnv;

// The members depend on each other in this order: the device reads the clock and the mixer plays
// on the device. Time stands still until a test moves the clock.
class AudioMixerTest : public ::testing::Test {
 protected:
  double now = 0.0;
  SilentAudioDevice device{[this] { return now; }};
  AudioMixer mixer{device};
  AudioClipPtr clip = toneClip("tone", 0.5f);

  // A voice that no longer plays gives -1, which no expected gain equals, so a lost voice can't
  // pass for a silent one.
  float gainOf(AudioVoice v) { return device.gain(v).value_or(-1.0f); }
};

TEST_F(AudioMixerTest, GroupGainIsTheProductOfItsChain) {
  struct Row {
    float master, music, sound;
    float masterGain, musicGain, soundGain;
  };
  // A gain is 10^(dB/20), multiplied by the master's for the two groups under it: in the fifth row
  // 2 * 0.01 = 0.02 for sound. At -80 dB and below a group is fully silent, while -79 still gives
  // 1.122e-4. NaN counts as silent as well.
  const Row rows[] = {
      {0, 0, 0, 1, 1, 1},
      {-20, 0, 0, 0.1f, 0.1f, 0.1f},
      {0, kHalfDecibels, -20, 1, 0.5f, 0.1f},
      {kHalfDecibels, kHalfDecibels, 0, 0.5f, 0.25f, 0.5f},
      {6.0206f, 0, -40, 2, 2, 0.02f},
      {0, -80, -79, 1, 0, 1.122e-4f},
      {0, -100, 0, 1, 0, 1},
      {-80, 0, 0, 0, 0, 0},
      {NAN, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.master << " / " << r.music << " / " << r.sound);
    // All three are set for each row, because the mixer keeps its values from the row before.
    ASSERT_TRUE(mixer.setFloat("MasterVolume", r.master));
    ASSERT_TRUE(mixer.setFloat("MusicVolume", r.music));
    ASSERT_TRUE(mixer.setFloat("SoundVolume", r.sound));
    // The tolerance is relative, with a tiny floor for the rows that expect 0. The plain formula
    // would give 1e-4 at -80 dB, a thousand times that floor, so the cut to silence is really
    // tested.
    EXPECT_NEAR(mixer.gain(AudioMixerGroup::Master), r.masterGain, 1e-4f * r.masterGain + 1e-7f);
    EXPECT_NEAR(mixer.gain(AudioMixerGroup::Music), r.musicGain, 1e-4f * r.musicGain + 1e-7f);
    EXPECT_NEAR(mixer.gain(AudioMixerGroup::Sound), r.soundGain, 1e-4f * r.soundGain + 1e-7f);
  }
}

TEST_F(AudioMixerTest, OnlyTheThreeParametersExist) {
  EXPECT_EQ(mixer.getFloat("MusicVolume"), 0.0f) << "parameters start at 0 dB";
  for (const char* name : {"MasterVolume", "MusicVolume", "SoundVolume"}) {
    EXPECT_TRUE(mixer.setFloat(name, -12.5f));
    EXPECT_EQ(mixer.getFloat(name), -12.5f) << name;
  }
  // Names must match exactly: wrong case, a part of a name or a trailing space is refused.
  for (const char* name : {"", "mastervolume", "Volume", "SoundVolume "}) {
    EXPECT_FALSE(mixer.setFloat(name, 3.0f)) << name;
    EXPECT_FALSE(mixer.getFloat(name).has_value()) << name;
  }
  EXPECT_EQ(mixer.getFloat("SoundVolume"), -12.5f) << "a failed set changes nothing";
}

TEST_F(AudioMixerTest, ParameterChangesReachPlayingChannelsOfTheirChainOnly) {
  AudioVoice sound = mixer.start(*clip, 0.5f, true, AudioMixerGroup::Sound);
  AudioVoice music = mixer.start(*clip, 1.0f, true, AudioMixerGroup::Music);
  AudioVoice master = mixer.start(*clip, 0.8f, true, AudioMixerGroup::Master);
  EXPECT_FLOAT_EQ(gainOf(sound), 0.5f);

  mixer.setFloat("MusicVolume", -20.0f);
  EXPECT_NEAR(gainOf(music), 0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(gainOf(sound), 0.5f);
  EXPECT_FLOAT_EQ(gainOf(master), 0.8f);

  mixer.setFloat("MasterVolume", kHalfDecibels);
  // The start volume times the chain: 0.5 * 0.5 for sound, 1.0 * 0.1 * 0.5 for music and 0.8 * 0.5
  // for the master group.
  EXPECT_NEAR(gainOf(sound), 0.25f, 1e-5f);
  EXPECT_NEAR(gainOf(music), 0.05f, 1e-5f);
  EXPECT_NEAR(gainOf(master), 0.4f, 1e-5f);

  AudioVoice late = mixer.start(*clip, 1.0f, false, AudioMixerGroup::Music);
  EXPECT_NEAR(gainOf(late), 0.05f, 1e-5f) << "a new sound starts at the current gain";

  mixer.setFloat("MusicVolume", -100.0f);
  EXPECT_EQ(gainOf(music), 0.0f);
  EXPECT_TRUE(mixer.isPlaying(music)) << "a silenced channel keeps playing";
  mixer.setFloat("MusicVolume", 0.0f);
  // The voice's own volume of 1.0 outlives the silence, and what remains is the master's half.
  EXPECT_NEAR(gainOf(music), 0.5f, 1e-5f);
}

TEST_F(AudioMixerTest, DeviceEndsOneShotsAfterTheirLengthAndKeepsLoops) {
  AudioVoice once = device.start(*clip, 1.0f, false);
  AudioVoice loop = device.start(*clip, 1.0f, true);
  // The clip lasts 0.5 s: a one-shot still plays just before that and has ended at that very
  // moment.
  now = 0.49;
  EXPECT_TRUE(device.isPlaying(once));
  now = 0.5;
  EXPECT_FALSE(device.isPlaying(once));
  now = 100.0;
  ASSERT_EQ(device.playing().size(), 1u);
  EXPECT_EQ(device.playing()[0].voice, loop);
  EXPECT_TRUE(device.playing()[0].loop);
  EXPECT_FALSE(device.start(*AudioClip::make("empty", {}), 1.0f, false)) << "nothing to play";
}

TEST_F(AudioMixerTest, DeviceAddsChannelsWhenAllAreBusy) {
  ASSERT_EQ(device.channelCount(), 8);
  std::vector<AudioVoice> voices;
  // The ninth loop finds the eight channels taken, so eight more are added. The sounds already
  // playing keep their channels and go on.
  for (int i = 0; i < 9; ++i) voices.push_back(device.start(*clip, 1.0f, true));
  EXPECT_EQ(device.channelCount(), 16);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(voices[size_t(i)].channel, i);
    EXPECT_TRUE(device.isPlaying(voices[size_t(i)]));
  }
}

// A channel number alone can't tell two sounds apart once the channel is reused, so an old handle
// must be recognised as out of date.
TEST_F(AudioMixerTest, AnEndedSoundsHandleCannotTouchTheNextOnItsChannel) {
  const std::pair<const char*, std::function<void(AudioVoice)>> endings[] = {
      {"stopped", [&](AudioVoice v) { device.stop(v); }},
      {"ran out", [&](AudioVoice) { now += 1.0; }},
  };
  for (const auto& [how, end] : endings) {
    SCOPED_TRACE(how);
    AudioVoice old = device.start(*clip, 1.0f, false);
    end(old);
    AudioVoice next = device.start(*clip, 0.7f, true);
    ASSERT_EQ(next.channel, old.channel) << "the freed channel is reused";
    // Both calls with the old handle must do nothing; if they went by channel, the new sound would
    // be stopped or silenced.
    device.stop(old);
    device.setGain(old, 0.0f);
    EXPECT_TRUE(device.isPlaying(next));
    EXPECT_FLOAT_EQ(gainOf(next), 0.7f);
    // Frees the channel for the next round.
    device.stop(next);
  }
}

class AudioSourceTest : public AudioMixerTest {
 protected:
  AudioSourceTest() { build(); }
  // A scene of its own with a looping source under a holder object.
  void build() {
    Services s;
    s.mixer = &mixer;
    // The old scene goes first. The assignment alone would build the new scene before destroying
    // the old one, and the two would overlap.
    scene.reset();
    scene = std::make_unique<Scene>(s);
    holder = scene->createObject("holder");
    object = scene->createObject("source", holder);
    source = object->addComponent<AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->outputGroup = AudioMixerGroup::Sound;
  }
  // Declared in the derived fixture, so it is destroyed before the mixer and device that its
  // sources play on.
  std::unique_ptr<Scene> scene;
  // These three belong to the scene and are valid until it is reset; build() sets them anew.
  GameObject* holder;
  GameObject* object;
  AudioSource* source;
};

TEST_F(AudioSourceTest, PlaysItsClipThroughItsGroup) {
  mixer.setFloat("SoundVolume", kHalfDecibels);
  source->volume = 0.5f;
  source->play();
  ASSERT_TRUE(source->isPlaying());
  auto playing = device.playing();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0].clip, "tone");
  // The source's volume of 0.5 times the group's 0.5.
  EXPECT_NEAR(playing[0].gain, 0.25f, 1e-5f);
  EXPECT_TRUE(playing[0].loop);

  source->play();
  EXPECT_EQ(device.playing().size(), 1u) << "playing again restarts, it does not add";
}

TEST_F(AudioSourceTest, StopsWhenStoppedDisabledDeactivatedOrDestroyed) {
  // The functions read the fixture's pointers when they are called, so they act on the scene that
  // build() has just made.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"stop", [&] { source->stop(); }},
      {"disable", [&] { source->setEnabled(false); }},
      {"deactivate", [&] { object->setActive(false); }},
      {"deactivate parent", [&] { holder->setActive(false); }},
      {"destroy component", [&] { scene->destroy(source); }},
      {"destroy object", [&] { object->destroy(); }},
      {"destroy parent", [&] { holder->destroy(); }},
      {"tear down scene", [&] { scene.reset(); }},
  };
  for (const auto& [how, stop] : ways) {
    SCOPED_TRACE(how);
    build();
    source->play();
    // Exactly one voice also shows that the round before left none behind.
    ASSERT_EQ(device.playing().size(), 1u);
    stop();
    // Lets a frame pass, so that an ending that waits for the frame to finish counts too. After
    // the teardown there is no scene left to run.
    if (scene) scene->frame(0.01f);
    EXPECT_TRUE(device.playing().empty());
  }
}

TEST_F(AudioSourceTest, StaysSilentWhenItCannotPlay) {
  object->setActive(false);
  source->play();
  EXPECT_FALSE(source->isPlaying()) << "inactive";
  // Active again, so the missing clip is the one thing that can keep it silent.
  object->setActive(true);
  source->clip = nullptr;
  source->play();
  EXPECT_FALSE(source->isPlaying()) << "no clip";

  // Empty services carry no mixer, and play() has to cope with that.
  Scene bare{Services{}};
  auto* s = bare.createObject("o")->addComponent<AudioSource>();
  s->clip = clip;
  s->play();
  EXPECT_FALSE(s->isPlaying()) << "no mixer";
  EXPECT_TRUE(device.playing().empty());
}

TEST(AudioDevice, FallsBackToSilenceWithOneInfoLine) {
  // A driver name SDL doesn't know makes opening fail on any machine. It must be set before the
  // device is opened.
  ScopedEnv driver("SDL_AUDIODRIVER", "nimbrel-no-such-driver");
  Log::Capture log;
  auto device = openAudioDevice();
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->silent());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("silent"));
  AudioMixer mixer(*device);
  // The silent device still hands out voices, so the game can start sounds without asking whether
  // there is real output.
  EXPECT_TRUE(mixer.start(*toneClip("tone", 0.1f), 1.0f, false, AudioMixerGroup::Sound));
}

// The SDL device on SDL's disk driver, which writes the mixed stream to a file of the test's
// own at the pace of a real device.
struct DiskAudio {
  // The order of the members matters: the folder and the two variables must be in place when the
  // device opens, and being destroyed in reverse order, the device closes before they go.
  nimbrel::testing::TempDir folder{"nimbrel-disk-audio"};
  std::string path = folder.file("out.raw");
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv file{"SDL_DISKAUDIOFILE", path};
  std::unique_ptr<AudioDevice> device = openAudioDevice();

  /// Closes the output, which flushes the file, and reads it: floats, as the mix is summed
  /// unclipped and then limited.
  std::vector<float> output() {
    device.reset();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The division drops an incomplete float at the end of the file.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }
};

TEST(SdlAudioDevice, MixedSamplesReachTheOutputAtTheirGain) {
  DiskAudio disk;
  auto& device = disk.device;
  if (device->silent()) GTEST_SKIP() << "SDL's disk audio driver is not available";
  {
    // The mixer holds a reference to the device, so this block ends its life before output()
    // closes the device.
    AudioMixer mixer(*device);
    mixer.setFloat("SoundVolume", kHalfDecibels);
    AudioClipPtr clip = toneClip("tone", 0.2f, 10000);
    AudioVoice once = mixer.start(*clip, 1.0f, false, AudioMixerGroup::Sound);
    ASSERT_TRUE(once);
    // The clip ends in real time on another thread; the limit keeps a lost end from hanging the
    // test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mixer.isPlaying(once) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer.isPlaying(once)) << "the end reported on the audio thread is seen";

    AudioVoice loop = mixer.start(*clip, 1.0f, true, AudioMixerGroup::Sound);
    EXPECT_EQ(loop.channel, once.channel) << "the ended one-shot freed its channel";
    // Longer than the 0.2 s clip, so a loop that failed to repeat would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(mixer.isPlaying(loop)) << "a loop outlasts its clip";
    mixer.stop(loop);
  }
  const std::vector<float> samples = disk.output();
  float peak = 0.0f;
  // Counts floats of both ears. About 0.5 s should sound, some 44100 floats; the bound of 0.4 s,
  // 35280 floats, leaves room for zero crossings and timing.
  size_t sounding = 0;
  for (float s : samples) {
    peak = std::max(peak, std::fabs(s));
    if (s != 0.0f) ++sounding;
  }
  // A 10000 tone at -6 dB, under the master bus's 0.7 of headroom.
  EXPECT_NEAR(peak, 10000.0f / 32768.0f * 0.5f * 0.7f, 0.01f);
  // 0.2 s of the one-shot and about 0.3 s of the loop, in stereo at 44.1 kHz.
  EXPECT_GT(sounding, size_t(2 * 44100 * 0.4));
}

// A rising ramp shows where a clip begins and ends in the output; no sample of it is 0.
std::vector<int16_t> risingRamp(size_t n) {
  std::vector<int16_t> ramp(n);
  // Starts at 100 and grows by 10, so 3000 samples end at 30090. Beyond 3267 samples the value
  // would no longer fit in 16 bits.
  for (size_t i = 0; i < n; ++i) ramp[i] = int16_t(100 + 10 * int(i));
  return ramp;
}

// A loop is its clip over and over, sample for sample, in both ears at its gain (under the
// master bus's headroom); silenced, it runs on without a sound until stopped.
TEST(SdlAudioDevice, ALoopRepeatsItsClipExactlyAtItsGainUntilSilenced) {
  DiskAudio disk;
  auto& device = disk.device;
  if (device->silent()) GTEST_SKIP() << "SDL's disk audio driver is not available";
  const std::vector<int16_t> ramp = risingRamp(1000);
  AudioClipPtr clip = AudioClip::make("ramp", ramp);
  const float gain = 0.5f;
  AudioVoice loop = device->start(*clip, gain, true);
  ASSERT_TRUE(loop);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Silenced but not stopped, so that the written stream shows the loop running on without a
  // sound.
  device->setGain(loop, 0.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(device->isPlaying(loop));
  device->stop(loop);
  const std::vector<float> out = disk.output();
  size_t first = 0;
  while (first < out.size() && out[first] == 0.0f) ++first;
  // The ears alternate, left first, so an odd index would mean that the right ear began alone.
  ASSERT_EQ(first % 2, 0u) << "the loop starts on a frame";
  size_t frames = 0;
  // No ramp sample is 0, so the first 0 marks the place where the silencing took hold.
  for (size_t at = first; at + 1 < out.size() && out[at] != 0.0f; at += 2, ++frames) {
    // The remainder wraps at the clip's end: frame 1000 wants sample 0 again, 100 / 32768 * 0.5 *
    // 0.7 = 0.00107. Neighbouring samples differ by about 1e-4, a hundred times the tolerance, so
    // a single sample lost or doubled at the seam fails.
    const float want = float(ramp[frames % ramp.size()]) / 32768.0f * gain * 0.7f;
    ASSERT_NEAR(out[at], want, 1e-6f) << "frame " << frames;
    ASSERT_EQ(out[at + 1], out[at]) << "frame " << frames;
  }
  // 300 ms of sound is more than five passes of a 1000-sample clip, even on a busy machine.
  EXPECT_GT(frames, 5 * ramp.size());
  // The loop was silenced after about 0.3 s, so twice that would mean the gain change came far too
  // late.
  EXPECT_LT(frames, size_t(0.6 * 44100));
  size_t loudAfter = 0;
  for (size_t at = first + 2 * frames; at < out.size(); ++at) loudAfter += out[at] != 0.0f;
  EXPECT_EQ(loudAfter, 0u) << "nothing sounds once the loop is silenced";
}

// A one-shot is its clip once, sample for sample, in both ears at its gain, and then silence.
TEST(SdlAudioDevice, AOneShotIsItsClipOnceThenSilence) {
  DiskAudio disk;
  auto& device = disk.device;
  if (device->silent()) GTEST_SKIP() << "SDL's disk audio driver is not available";
  const std::vector<int16_t> ramp = risingRamp(3000);
  AudioClipPtr clip = AudioClip::make("ramp", ramp);
  AudioVoice once = device->start(*clip, 0.5f, false);
  ASSERT_TRUE(once);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (device->isPlaying(once) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(device->isPlaying(once));
  // Records some output past the end, where a clip that repeated would show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<float> out = disk.output();
  size_t first = 0;
  while (first < out.size() && out[first] == 0.0f) ++first;
  ASSERT_EQ(first % 2, 0u) << "the sound starts on a frame";
  // Makes sure the whole clip was written before the loop below indexes that far.
  ASSERT_GE(out.size(), first + 2 * ramp.size());
  for (size_t f = 0; f < ramp.size(); ++f) {
    const float want = float(ramp[f]) / 32768.0f * 0.5f * 0.7f;
    ASSERT_NEAR(out[first + 2 * f], want, 1e-6f) << "frame " << f;
    ASSERT_EQ(out[first + 2 * f + 1], out[first + 2 * f]) << "frame " << f;
  }
  size_t loudAfter = 0;
  for (size_t at = first + 2 * ramp.size(); at < out.size(); ++at) loudAfter += out[at] != 0.0f;
  EXPECT_EQ(loudAfter, 0u) << "it plays once";
}

// Two dozen full-scale sounds at once, as a busy battle's explosions: the output stays under
// full scale, with not one sample clipped, and is still loud.
TEST(SdlAudioDevice, ManyLoudSoundsTogetherNeverReachFullScale) {
  DiskAudio disk;
  auto& device = disk.device;
  if (device->silent()) GTEST_SKIP() << "SDL's disk audio driver is not available";
  {
    AudioMixer mixer(*device);
    // Two dozen of these could add up to more than 23 times full scale, far beyond what the
    // headroom of 0.7 alone could hold.
    AudioClipPtr clip = toneClip("loud", 0.3f, 32000);
    std::vector<AudioVoice> voices;
    for (int i = 0; i < 24; ++i)
      voices.push_back(mixer.start(*clip, 1.0f, false, AudioMixerGroup::Sound));
    // Outlasts the 0.3 s clip, so the output holds the sounds from start to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
  }
  const std::vector<float> samples = disk.output();
  float peak = 0.0f;
  size_t clipped = 0;
  for (float s : samples) {
    peak = std::max(peak, std::fabs(s));
    // The greatest positive 16-bit value as a float; a sample at or above it counts as clipped.
    if (std::fabs(s) >= 32767.0f / 32768.0f) ++clipped;
  }
  EXPECT_EQ(clipped, 0u);
  EXPECT_GT(peak, 0.5f);
  EXPECT_LT(peak, 0.96f);
}

}  // namespace
}  // namespace nimbrel::platform
