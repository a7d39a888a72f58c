/*
 * Exercises the settings overlay through real taps: its three switches, its links and the ways it
 * opens and closes. The switch tests follow each choice from the icon to the store, the mixer and
 * the haptics, and stop and start the world to prove that the choice is loaded again. The last
 * test opens the overlay from the pause menu and checks what it puts on top or hands to the URL
 * opener.
 */
#include "flow/settings_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/audio_controller.h"
#include "economy/data.h"
#include "flow/app.h"
#include "flow/pause_controller.h"
#include "flow/rate_us_controller.h"
#include "flow_world.h"
#include "platform/audio/audio_mixer.h"

namespace nimbrel {
namespace {

using testing::countOf;
using testing::enterBattle;
using testing::GameWorld;
using testing::launchAt;

SettingsController* openSettings(GameWorld& w) {
  w.waitForInput();
  w.tap(*w.find("Settings"));
  w.frames(1);  // its icons are set before its first frame
  return w.scene().findObjectOfType<SettingsController>();
}

// The three switches in the overlay's order: music, sound, vibration.
const char* const kRows[] = {"Music", "Sound", "Vibration"};

// Toggles whatever state the row is in, so a caller has to know the state it starts from.
void flip(GameWorld& w, SettingsController* s, int row) {
  w.tap(*s->gameObject().find(kRows[row])->find("Switch"));
}

bool vibrationOn(GameWorld& w) {
  return w.haptics.enabled();
}

// In each icon pair index 0 is the off picture and index 1 the on picture; the images follow the
// order of kRows.
void expectIcons(SettingsController* s, bool music, bool sound, bool vibration) {
  EXPECT_EQ(s->images[0]->sprite, s->musicIcons[music ? 1 : 0]);
  EXPECT_EQ(s->images[1]->sprite, s->soundIcons[sound ? 1 : 0]);
  EXPECT_EQ(s->images[2]->sprite, s->vibrateIcons[vibration ? 1 : 0]);
}

float volume(platform::AudioMixer* mixer, const char* name) {
  // The fallback fits neither a muted nor a full volume check, so a parameter the mixer does not
  // know fails the test instead of passing as a level.
  return mixer->getFloat(name).value_or(12345.0f);
}

TEST(SettingsController, SwitchesPersistAcrossARestartAndTheMixerFollowsAtOnce) {
  GameWorld w;
  // This pointer is used again after the world is stopped and started, so the mixer has to outlive
  // a restart.
  platform::AudioMixer* mixer = w.scene().services().mixer;
  SettingsController* s = openSettings(w);
  ASSERT_NE(s, nullptr);
  expectIcons(s, true, true, true);
  for (int row = 0; row < 3; ++row) flip(w, s, row);
  expectIcons(s, false, false, false);
  // The default passed is true, so a switch that was never written to the store would fail here.
  EXPECT_FALSE(w.store.getBool("MusicState", true));
  EXPECT_FALSE(w.store.getBool("SoundState", true));
  EXPECT_FALSE(w.store.getBool("VibrationState", true));
  EXPECT_LE(volume(mixer, "MusicVolume"), -80.0f);
  EXPECT_LE(volume(mixer, "SoundVolume"), -80.0f);

  // A new process starts with the mixer at full volume.
  w.stop();
  // The mixer still holds the muted levels, so they are raised by hand; otherwise the checks after
  // the start would pass without anything being loaded.
  mixer->setFloat("MusicVolume", 0.0f);
  mixer->setFloat("SoundVolume", 0.0f);
  w.start();
  w.frames(1);
  EXPECT_LE(volume(mixer, "MusicVolume"), -80.0f) << "muted before anything could be heard";
  EXPECT_LE(volume(mixer, "SoundVolume"), -80.0f);
  EXPECT_FALSE(AudioController::musicState());
  EXPECT_FALSE(AudioController::soundState());
  EXPECT_FALSE(vibrationOn(w));
  s = openSettings(w);
  ASSERT_NE(s, nullptr);
  expectIcons(s, false, false, false);

  // Music and vibration go back on while sound stays off, which shows that the three values are
  // stored and restored separately.
  flip(w, s, 0);
  flip(w, s, 2);
  w.stop();
  w.start();
  w.frames(1);
  EXPECT_EQ(volume(mixer, "MusicVolume"), 0.0f);
  EXPECT_LE(volume(mixer, "SoundVolume"), -80.0f);
  EXPECT_TRUE(AudioController::musicState());
  EXPECT_FALSE(AudioController::soundState());
  EXPECT_TRUE(vibrationOn(w));
}

TEST(SettingsController, NoHapticPatternIsFeltWhileVibrationIsOff) {
  GameWorld w;
  SettingsController* s = openSettings(w);
  ASSERT_NE(s, nullptr);
  flip(w, s, 2);
  w.tap(*s->gameObject().find("Close"));
  w.frames(1);
  ASSERT_EQ(countOf<SettingsController>(w), 0);
  // Forgets what was felt before this point, so the check below covers only the steps after the
  // switch was turned off.
  w.haptics.felt.clear();

  // With no energy the play click is refused; with 50 the second click leads into a battle, where
  // the hero can be lost.
  Data::energy = 0;
  App::I->onPlayClick();  // the refusal asks for the failure pattern
  Data::energy = 50;
  App::I->onPlayClick();
  w.seconds(1.2f);
  testing::loseHero();  // the hero's destruction asks for a heavy impact
  w.seconds(1.2f);
  EXPECT_TRUE(w.haptics.felt.empty());

  // Switched on again, the same refusal is felt.
  w.stop();
  w.start();
  s = openSettings(w);
  // The stored choice is still off after the restart, so this one flip turns vibration on.
  flip(w, s, 2);
  Data::energy = 0;
  App::I->onPlayClick();
  ASSERT_EQ(w.haptics.felt.size(), 1u);
  EXPECT_EQ(w.haptics.felt[0], platform::HapticPattern::Failure);
}

TEST(SettingsController, OpensOverThePauseOverlayAndLinksOut) {
  GameWorld w;
  launchAt(w, 3);
  enterBattle(w);
  w.tap(*w.roots.footer[0]);
  testing::tapOn<PauseController>(w, "Settings");
  SettingsController* s = w.scene().findObjectOfType<SettingsController>();
  ASSERT_NE(s, nullptr);
  // Settings lie on top of the pause overlay, which has to stay open beneath them.
  EXPECT_EQ(countOf<PauseController>(w), 1);

  w.tap(*s->gameObject().find("Contact"));
  ASSERT_EQ(w.urls.opened.size(), 1u);
  const std::string& mail = w.urls.opened[0];
  EXPECT_EQ(mail.rfind("mailto:", 0), 0u);
  EXPECT_NE(mail.find("?subject=Feedback%20for%20Nimbrel&body=Hi%20Velkor%2C%20"),
            std::string::npos)
      << mail;

  w.tap(*s->gameObject().find("RateUs"));
  EXPECT_EQ(countOf<RateUsController>(w), 1) << "rate-us opens on any level from here";
  // Its LATER sits where RATE US was: it takes taps once it can have been seen.
  w.seconds(0.6f);
  testing::tapOn<RateUsController>(w, "Later");
  // The dimmed background around the panel closes it; the panel's face does not.
  w.tapAt({10.0f, 10.0f});
  w.frames(1);
  EXPECT_EQ(countOf<SettingsController>(w), 0);
}

}  // namespace
}  // namespace nimbrel
