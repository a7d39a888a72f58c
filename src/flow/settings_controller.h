#pragma once

#include <array>
#include <string>

#include "platform/base/image.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The settings overlay: music, sound and vibration switches, rate-us and contact links.
class SettingsController : public platform::Component {
 public:
  std::array<platform::SpritePtr, 2> musicIcons;
  std::array<platform::SpritePtr, 2> soundIcons;
  std::array<platform::SpritePtr, 2> vibrateIcons;
  std::array<platform::Ref<platform::UIImage>, 3> images;
  platform::Ref<platform::GameObject> vibrateOption;
  /// The Rate button; hidden where the rate offer has nothing to open.
  platform::Ref<platform::GameObject> rateOption;
  /// A line across the top that says what Contact did when no mail program answers.
  platform::Ref<platform::GameObject> noticeBand;
  platform::Ref<platform::UIText> noticeLabel;
  /// Real seconds the line stays up.
  float noticeSeconds = 5.0f;
  /// Layout settings.
  static constexpr const char* supportEmail = "support@nimbrel.game";

  void onMusic();
  void onSound();
  void onVibrate();
  void onRateUs();
  void onContactUs();
  void onClose();
  void onBackground();
  static std::string escapeURL(const std::string& url);
  /// The mail link onContactUs opens.
  static std::string mailLink(const std::string& address = supportEmail);

  /// Shows the switches as they stand; a key may switch the sound while the overlay is open.
  void showStates();
  void start() override;
  void update() override;

 private:
  void showNotice(const std::string& text);
  float noticeLeft_ = 0.0f;
};

}  // namespace nimbrel
