/*
 * Flips the music, sound and vibration switches and redraws each icon from the state its owner
 * reports, keeping no copy of its own. Contact opens a mail link or, failing that, puts up a
 * notice that update takes down again. The rate entry depends on the same link test that decides
 * whether the offer is made.
 */
#include "flow/settings_controller.h"

#include "audio/audio_controller.h"
#include "flow/app.h"
#include "flow/rate_us_controller.h"
#include "platform/base/device_services.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "platform/scene/time.h"

namespace nimbrel {

namespace {
void show(const platform::Ref<platform::UIImage>& image,
          const std::array<platform::SpritePtr, 2>& icons, bool on) {
  // Icon pairs are ordered off, then on.
  if (image) image->sprite = icons[on ? 1 : 0];
}
bool vibrationOn() {
  // Without a haptics device the switch reads as off.
  return platform::haptics() && platform::haptics()->enabled();
}
}  // namespace

void SettingsController::start() {
  showStates();
}

void SettingsController::showStates() {
  show(images[0], musicIcons, AudioController::musicState());
  show(images[1], soundIcons, AudioController::soundState());
  if (vibrateOption && vibrateOption->activeSelf()) show(images[2], vibrateIcons, vibrationOn());
  if (rateOption && !RateUsController::rateLink()) rateOption->setActive(false);
}

// Counts on unscaled time, since the overlay can be open over a paused battle. noticeLeft_ at or
// below zero means no notice is up, so the band is hidden once, in the frame that crosses zero.
void SettingsController::update() {
  if (noticeLeft_ <= 0.0f) return;
  noticeLeft_ -= platform::Time::unscaledDeltaTime();
  if (noticeLeft_ <= 0.0f && noticeBand) noticeBand->setActive(false);
}

// A notice that arrives while another is up replaces its text and restarts the full time. With the
// band or the label missing nothing is shown and no countdown starts.
void SettingsController::showNotice(const std::string& text) {
  if (!noticeBand || !noticeLabel) return;
  noticeLabel->setText(text);
  noticeBand->setActive(true);
  noticeLeft_ = noticeSeconds;
}

void SettingsController::onMusic() {
  AudioController::play(SoundType::Click);
  AudioController::musicState(!AudioController::musicState());
  show(images[0], musicIcons, AudioController::musicState());
}

void SettingsController::onSound() {
  // The click is requested while the old state still holds; only then is the switch flipped and
  // read back for the icon.
  AudioController::play(SoundType::Click);
  AudioController::soundState(!AudioController::soundState());
  show(images[1], soundIcons, AudioController::soundState());
}

void SettingsController::onVibrate() {
  AudioController::play(SoundType::Click);
  if (auto* h = platform::haptics()) h->setEnabled(!h->enabled());
  show(images[2], vibrateIcons, vibrationOn());
}

void SettingsController::onRateUs() {
  AudioController::play(SoundType::Click);
  if (App::I && RateUsController::rateLink()) App::I->callRateUs();
}

std::string SettingsController::escapeURL(const std::string& url) {
  std::string escaped = platform::UrlHandler::escape(url);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    // In a mail link a plus sign stands for itself, not for a space, so a plus in the escaped text
    // is turned into %20.
    if (c == '+')
      out += "%20";
    else
      out += c;
  }
  return out;
}

std::string SettingsController::mailLink(const std::string& address) {
  return "mailto:" + address + "?subject=" + escapeURL("Feedback for Nimbrel") +
         "&body=" + escapeURL("Hi Velkor, ");
}

void SettingsController::onContactUs() {
  platform::UrlHandler* u = platform::scene().services().urlHandler;
  if (!u) return;
  if (u->canOpen("mailto")) return u->openUrl(mailLink());
  // No mail program here: the address goes where the player can paste it into theirs.
  const std::string address = supportEmail;
  // Both notices spell out the address, so the player can still type it when copying fails.
  if (u->copyToClipboard(address))
    showNotice("Our address " + address + "\nis copied: paste it into your mail.");
  else
    showNotice("Write to us at\n" + address);
}

void SettingsController::onClose() {
  AudioController::play(SoundType::Click);
  gameObject().destroy();
}

// Closes like onClose, but without the click.
void SettingsController::onBackground() {
  gameObject().destroy();
}

}  // namespace nimbrel
