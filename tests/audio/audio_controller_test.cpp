/*
 * Runs the audio controller and manager against a silent device and checks what would be heard. A
 * test starts an application run, usually adds a controller and steps one frame so that the saved
 * switches are loaded, then calls the static functions and reads back mixer parameters, voice
 * gains and scene objects. The settings store belongs to the fixture and not to the run, so
 * starting a second run on it acts as a restart. The controller's static state outlives a run too,
 * and is therefore reset around each one.
 */
#include "audio/audio_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/store/memory_settings_store.h"

namespace nimbrel {
namespace {

using platform::AudioClip;
using platform::AudioClipPtr;
using platform::AudioMixerGroup;
using platform::GameObject;
using platform::Ref;

// Builds a clip of constant samples, since these tests look at name and length and not at content;
// 0.5 seconds gives 22050 samples.
AudioClipPtr clip(const std::string& name, float seconds) {
  return AudioClip::make(name, std::vector<int16_t>(size_t(seconds * 44100.0f), 1000));
}

// One run of the application: its own device, mixer and scene on a store that outlives it.
struct AppRun {
  // The device takes its time from the scene, which does not exist yet at this point, so the clock
  // reads 0 until it does. The lambda holds this, so an AppRun must stay at one address.
  explicit AppRun(platform::SettingsStore& store)
      : device([this] { return scene ? scene->time().realtime : 0.0; }), mixer(device) {
    AudioController::resetStatics();
    platform::Services s;
    s.store = &store;
    s.mixer = &mixer;
    scene = std::make_unique<platform::Scene>(s);
  }

  // The clips are added before any frame has run. Smaller counts leave high enum values without a
  // clip, which the test of short arrays relies on.
  AudioController* addController(size_t soundCount = 19, size_t musicCount = 2) {
    GameObject* o = scene->createObject("Audio");
    auto* c = o->addComponent<AudioController>();
    for (size_t i = 0; i < soundCount; ++i)
      c->sounds.push_back(i == 0 ? clip("click", 0.3f) : clip("sfx-" + std::to_string(i), 0.2f));
    for (size_t i = 0; i < musicCount; ++i)
      c->music.push_back(clip(i == 0 ? "hub-theme" : "battle-theme", 2.0f));
    return c;
  }
  void frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) scene->frame(dt);
  }
  // A missing parameter reads as NaN, which equals nothing, so an equality check on it fails
  // instead of passing by chance.
  float param(const std::string& name) const { return mixer.getFloat(name).value_or(NAN); }
  // Returns the first voice playing a clip of that name, or nothing if there is none.
  std::optional<platform::PlayingSound> sounding(const std::string& clipName) {
    for (auto& p : device.playing())
      if (p.clip == clipName) return p;
    return std::nullopt;
  }

  // Members are destroyed in reverse order, so the scene goes first, then the mixer it was given,
  // then the device the mixer was built on. Reordering them would break that.
  platform::SilentAudioDevice device;
  platform::AudioMixer mixer;
  std::unique_ptr<platform::Scene> scene;
};

class AudioTest : public ::testing::Test {
 protected:
  ~AudioTest() override {
    // The run is ended by hand so that its scene is gone before the statics are cleared.
    run.reset();
    AudioController::resetStatics();
  }
  AppRun& begin() {
    // Ends the old run first. The assignment below would otherwise construct the new run while the
    // old one was still alive.
    run.reset();
    run = std::make_unique<AppRun>(store);
    return *run;
  }

  // Declared before the run so that it is destroyed after it; the scene keeps a pointer to this
  // store.
  platform::MemorySettingsStore store;
  AudioManager manager;
  std::unique_ptr<AppRun> run;
};

TEST_F(AudioTest, SetVolumeTurnsAVolumeIntoDecibels) {
  AppRun& r = begin();
  struct Row {
    int32_t volume, lowest;
    float decibels;
  };
  // Above zero, the volume moves in a straight line from the lowest level up to 0 dB, rounded down
  // to whole decibels. Volume 19 with a lowest of -20 adds 3.8, cut to 3, and gives -17. Volume 0
  // is a case of its own and gives -100 whatever the lowest level.
  const Row rows[] = {
      {100, -20, 0},  {75, -20, -5},  {50, -20, -10}, {25, -20, -15}, {5, -20, -19},  {1, -20, -20},
      {0, -20, -100}, {19, -20, -17}, {50, -40, -20}, {1, -40, -40},  {0, -40, -100}, {100, -40, 0},
  };
  const std::pair<AudioChannel, const char*> channels[] = {
      {AudioChannel::Master, "MasterVolume"},
      {AudioChannel::Sound, "SoundVolume"},
      {AudioChannel::Music, "MusicVolume"},
  };
  for (const Row& row : rows) {
    for (const auto& [channel, name] : channels) {
      SCOPED_TRACE(testing::Message()
                   << "volume " << row.volume << ", lowest " << row.lowest << ", " << name);
      // No row expects 7, so a channel that still reads 7 was not written.
      for (const auto& [c, other] : channels) r.mixer.setFloat(other, 7.0f);
      manager.lowestDeciblesBeforeMute = row.lowest;
      manager.SetVolume(channel, row.volume);
      for (const auto& [c, other] : channels)
        EXPECT_EQ(r.param(other), c == channel ? row.decibels : 7.0f) << other;
    }
  }
}

TEST_F(AudioTest, SetVolumeWithAnUnknownChannelDoesNothing) {
  AppRun& r = begin();
  for (const char* name : {"MasterVolume", "SoundVolume", "MusicVolume"})
    r.mixer.setFloat(name, 7.0f);
  for (int32_t bad : {3, -1, 100}) {
    manager.SetVolume(AudioChannel(bad), 0);
    AudioController::setVolume(50, AudioChannel(bad));
  }
  for (const char* name : {"MasterVolume", "SoundVolume", "MusicVolume"})
    EXPECT_EQ(r.param(name), 7.0f) << name;
}

TEST_F(AudioTest, ManagerPlacesAndRoutesEachKindOfSource) {
  AppRun& r = begin();
  GameObject* emitter = r.scene->createObject("emitter");
  emitter->setPosition({2.0f, 3.0f, 0.0f});
  // Gives the emitter a child beforehand, so that the new sound has to appear at index 1.
  r.scene->createObject("existing", emitter);
  AudioClipPtr shot = clip("shot", 0.5f);

  platform::AudioSource* once = manager.Play(shot, *emitter);
  ASSERT_TRUE(once);
  GameObject& o = once->gameObject();
  EXPECT_EQ(o.name(), "Audio: shot");
  EXPECT_EQ(emitter->childCount(), 2u);
  EXPECT_EQ(emitter->child(1), &o) << "appended after the emitter's children";
  EXPECT_EQ(o.position().x, 2.0f);
  EXPECT_EQ(o.position().y, 3.0f);
  EXPECT_EQ(once->outputGroup, AudioMixerGroup::Sound);
  EXPECT_FALSE(once->loop);

  platform::AudioSource* atPoint = manager.Play(shot, platform::Vec3{-1.0f, 4.0f, 0.0f}, 0.5f);
  EXPECT_EQ(atPoint->gameObject().parent(), nullptr);
  EXPECT_EQ(atPoint->gameObject().position().y, 4.0f);

  platform::AudioSource* loop = manager.PlayLoop(shot, *emitter, 0.5f, 1.0f);
  EXPECT_EQ(loop->gameObject().parent(), emitter);
  EXPECT_EQ(loop->outputGroup, AudioMixerGroup::Music);
  EXPECT_TRUE(loop->loop);
  platform::AudioSource* loopAt = manager.PlayLoop(shot, platform::Vec3{}, 1.0f, 1.0f);
  EXPECT_EQ(loopAt->gameObject().parent(), nullptr);
  EXPECT_EQ(loopAt->outputGroup, AudioMixerGroup::Music);
  EXPECT_EQ(r.device.playing().size(), 4u);
  EXPECT_EQ(r.device.gain(loop->voice()), 0.5f);

  // A Ref turns false once its object is destroyed. The plain pointers to the one-shot must not be
  // used after the frames below.
  Ref<GameObject> onceRef = &o;
  Ref<GameObject> loopRef = &loop->gameObject();
  r.frames(40);  // 2 s of real time
  EXPECT_FALSE(onceRef) << "one-shots remove themselves";
  EXPECT_TRUE(loopRef) << "loops live until their caller destroys them";
  // The two 0.5 second one-shots have ended, which leaves the two loops.
  EXPECT_EQ(r.device.playing().size(), 2u);
  EXPECT_EQ(manager.Play(nullptr, *emitter), nullptr);
}

struct SwitchCase {
  const char* key;
  const char* parameter;
  const char* otherParameter;
  // The getter and setter share one overloaded name; the types of these two fields pick the right
  // overload in the table below.
  bool (*get)();
  void (*set)(bool);
};
const SwitchCase kSwitches[] = {
    {"MusicState", "MusicVolume", "SoundVolume", AudioController::musicState,
     AudioController::musicState},
    {"SoundState", "SoundVolume", "MusicVolume", AudioController::soundState,
     AudioController::soundState},
};

TEST_F(AudioTest, SwitchesSetTheirChannelAndSaveTheirKey) {
  AppRun& r = begin();
  r.addController();
  r.frames(1);
  for (const SwitchCase& s : kSwitches) {
    SCOPED_TRACE(s.key);
    r.mixer.setFloat(s.otherParameter, 3.0f);
    // The switch starts off, so beginning with true makes each call a real change.
    for (bool v : {true, false, true, false}) {
      int saves = store.saveCount();
      s.set(v);
      EXPECT_EQ(s.get(), v);
      EXPECT_EQ(r.param(s.parameter), v ? 0.0f : -100.0f);
      EXPECT_EQ(r.param(s.otherParameter), 3.0f);
      // The fallback is the opposite value, so a key that was never written fails the check.
      EXPECT_EQ(store.getBool(s.key, !v), v);
      EXPECT_TRUE(store.isCommitted(s.key));
      // One call must save exactly once, even though it changes both the mixer and the store.
      EXPECT_EQ(store.saveCount(), saves + 1);
    }
  }
  EXPECT_EQ(r.param("MasterVolume"), 0.0f) << "the game never sets the master channel";
}

TEST_F(AudioTest, SwitchesComeBackAfterARestartBeforeTheFirstFrame) {
  struct Case {
    std::optional<bool> music, sound;
  };
  // Music and sound are either both set or both absent, which lets the code below read the sound
  // value after testing only the music one.
  const Case cases[] = {{std::nullopt, std::nullopt}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "music " << (c.music ? int(*c.music) : -1) << ", sound "
                                    << (c.sound ? int(*c.sound) : -1));
    // Assigning in place empties the store but keeps its address, which the previous run still
    // holds.
    store = platform::MemorySettingsStore();
    if (c.music) {
      AppRun& first = begin();
      first.addController();
      first.frames(1);
      AudioController::musicState(*c.music);
      AudioController::soundState(*c.sound);
      first.frames(1);
    }
    AppRun& second = begin();
    EXPECT_EQ(second.param("MusicVolume"), 0.0f) << "a fresh mixer";
    second.addController();
    // The getter reads false until a frame has run, even when true was saved. The frame below is
    // what brings the saved value back.
    EXPECT_FALSE(AudioController::musicState());
    second.frames(1);
    bool music = c.music.value_or(false);
    bool sound = c.sound.value_or(false);
    EXPECT_EQ(AudioController::musicState(), music);
    EXPECT_EQ(AudioController::soundState(), sound);
    EXPECT_EQ(second.param("MusicVolume"), music ? 0.0f : -100.0f);
    EXPECT_EQ(second.param("SoundVolume"), sound ? 0.0f : -100.0f);
    // Holds for the case with nothing saved as well: the defaults are written out on the first
    // frame.
    EXPECT_TRUE(store.isCommitted("MusicState")) << "written back";
    EXPECT_TRUE(store.isCommitted("SoundState")) << "written back";
  }
}

TEST_F(AudioTest, EffectsPlayOnlyWithTheSoundSwitchOnAndRemoveThemselves) {
  AppRun& r = begin();
  AudioController* c = r.addController();
  r.frames(1);
  ASSERT_FALSE(AudioController::soundState()) << "absent key reads false";
  size_t before = r.scene->objectCount();
  AudioController::play(SoundType::Click);
  // With the switch off no object is made at all, which is more than playing it silently.
  EXPECT_EQ(r.scene->objectCount(), before);
  EXPECT_EQ(c->gameObject().childCount(), 0u);
  EXPECT_TRUE(r.device.playing().empty());

  AudioController::soundState(true);
  AudioController::play(SoundType::Click);
  ASSERT_EQ(c->gameObject().childCount(), 1u);
  Ref<GameObject> sound = c->gameObject().child(0);
  EXPECT_EQ(sound->name(), "Audio: click");
  auto playing = r.sounding("click");
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->gain, 1.0f);
  EXPECT_FALSE(playing->loop);

  r.frames(5);  // 0.25 s of the clip's 0.3 s
  EXPECT_TRUE(sound);
  // Two more frames reach 0.35 s, past the clip's 0.3 s.
  r.frames(2);
  EXPECT_FALSE(sound) << "gone once the clip's length has passed";
  EXPECT_TRUE(r.device.playing().empty());
}

TEST_F(AudioTest, MusicSwitchSilencesTheTrackWithoutStoppingIt) {
  AppRun& r = begin();
  // Must be stored before the first frame, which is when the controller reads it.
  store.setBool("MusicState", true);
  r.addController();
  GameObject* app = r.scene->createObject("App");
  r.frames(1);
  Ref<GameObject> track = AudioController::playLoop(MusicType::Hub, app);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->name(), "Audio: hub-theme");
  EXPECT_EQ(track->parent(), app);
  // The voice is kept so that the later checks ask about this very playback. A restarted track
  // would have another voice, and this one's gain would not come back.
  platform::AudioVoice voice = track->getComponent<platform::AudioSource>()->voice();
  EXPECT_EQ(r.device.gain(voice), 1.0f);

  AudioController::musicState(false);
  r.frames(60);  // 3 s: longer than the 2 s track
  ASSERT_TRUE(track);
  EXPECT_EQ(r.param("MusicVolume"), -100.0f);
  EXPECT_EQ(r.device.gain(voice), 0.0f) << "still playing, silenced";

  AudioController::musicState(true);
  EXPECT_EQ(r.device.gain(voice), 1.0f) << "the same track is heard again";
}

TEST_F(AudioTest, LaserLoopFollowsTheMusicSwitchNotTheSoundSwitch) {
  AppRun& r = begin();
  store.setBool("MusicState", true);
  store.setBool("SoundState", false);
  r.addController();
  GameObject* driver = r.scene->createObject("Driver");
  r.frames(1);
  // Although it is chosen by SoundType, a loop is routed to the music group, so the music switch
  // decides whether it is heard.
  Ref<GameObject> laser = AudioController::playLoop(SoundType::DriverShoot, driver);
  ASSERT_TRUE(laser) << "played with the sound switch off";
  auto* source = laser->getComponent<platform::AudioSource>();
  EXPECT_EQ(source->outputGroup, AudioMixerGroup::Music);
  EXPECT_EQ(r.device.gain(source->voice()), 1.0f) << "heard with the sound switch off";

  AudioController::musicState(false);
  EXPECT_EQ(r.device.gain(source->voice()), 0.0f);
  AudioController::soundState(true);
  EXPECT_EQ(r.device.gain(source->voice()), 0.0f);

  laser->destroy();
  // Runs a frame so that the destruction has taken effect before the device is read.
  r.frames(1);
  EXPECT_TRUE(r.device.playing().empty()) << "destroying the object stops the loop";
}

TEST_F(AudioTest, MusicOneShotPlaysInTheSoundGroupOnTheController) {
  AppRun& r = begin();
  AudioController* c = r.addController();
  r.frames(1);
  // Unlike an effect, this creates its object even with the sound switch off. It is silent because
  // the sound group is at -100 dB, not because the call was refused.
  GameObject* shot = AudioController::play(MusicType::Game);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->parent(), &c->gameObject());
  EXPECT_EQ(shot->getComponent<platform::AudioSource>()->outputGroup, AudioMixerGroup::Sound);
  EXPECT_EQ(r.sounding("battle-theme")->gain, 0.0f) << "the sound switch is off";
}

TEST_F(AudioTest, ShortClipArraysAreReportedAndPlayNothing) {
  AppRun& r = begin();
  // Sounds 0 to 2 exist and slot 1 is then emptied, so both an index past the end and a null entry
  // are covered. Music has its first track only.
  AudioController* c = r.addController(3, 1);
  c->sounds[1] = nullptr;
  r.frames(1);
  // Both switches are turned on so that silence can only come from the missing clips.
  AudioController::soundState(true);
  AudioController::musicState(true);
  GameObject* parent = r.scene->createObject("parent");
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"sounds has no clip for SoundType 18", [] { AudioController::play(SoundType::OrbHit); }},
      {"sounds has no clip for SoundType 1", [] { AudioController::play(SoundType::CardUpgrade); }},
      {"sounds has no clip for SoundType 15",
       [&] { EXPECT_EQ(AudioController::playLoop(SoundType::DriverShoot, parent), nullptr); }},
      {"music has no clip for MusicType 1",
       [&] { EXPECT_EQ(AudioController::playLoop(MusicType::Game, parent), nullptr); }},
      {"music has no clip for MusicType 1",
       [] { EXPECT_EQ(AudioController::play(MusicType::Game), nullptr); }},
  };
  // Taken after the parent is created, so any extra object comes from the calls.
  size_t before = r.scene->objectCount();
  for (const auto& [message, call] : calls) {
    SCOPED_TRACE(message);
    // A new capture for each call keeps a message logged by an earlier one from satisfying the
    // check.
    platform::Log::Capture log;
    call();
    EXPECT_TRUE(log.contains(message));
  }
  EXPECT_EQ(r.scene->objectCount(), before);
  EXPECT_TRUE(r.device.playing().empty());
}

}  // namespace
}  // namespace nimbrel
