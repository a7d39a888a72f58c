#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/math.h"

namespace nimbrel::platform {

enum class HapticPattern { LightImpact, MediumImpact, HeavyImpact, Failure };

/// Haptic feedback with an on/off switch; while off every request is ignored.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual bool enabled() const = 0;
  /// Sets the switch and keeps it in the settings store at once.
  virtual void setEnabled(bool on) = 0;
  virtual void play(HapticPattern pattern) = 0;
};

/// One reminder for the local-notification service.
struct LocalNotification {
  int32_t id = 0;
  int32_t delayHours = 0;
  std::string title;
  std::string message;
  std::string ticker;
  bool sound = true;
  bool vibration = true;
  bool light = true;
  std::string smallIcon;
  Color smallIconColor;
  std::string largeIcon;
};

/// Reminders that the device shows while the game is away.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  /// Schedules one reminder and returns its id.
  virtual int32_t schedule(const LocalNotification& n) = 0;
  virtual void cancelAll() = 0;
  /// Where the player must allow reminders first (a browser), asks, once ever; elsewhere
  /// nothing. Called right after a press of the player's, which the asking needs.
  virtual void askPermission() {}
};

/// The game's analytics: only their start. On a desktop, a line of the local analytics log.
class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;
  virtual void initialize() = 0;
};

/// App events: a start with a completion callback, and activations. On a desktop, lines of the
/// local analytics log, never sent.
class AppEvents {
 public:
  virtual ~AppEvents() = default;
  virtual void init(std::function<void()> onInitComplete) = 0;
  virtual bool isInitialized() const = 0;
  virtual void logAppActivation() = 0;
};

/// Opens links with the system.
class UrlHandler {
 public:
  virtual ~UrlHandler() = default;
  virtual void openUrl(const std::string& url) = 0;
  /// False when the system has no program for links of this scheme ("mailto", "market"); true
  /// when it has one or cannot tell.
  virtual bool canOpen(const std::string& scheme) {
    (void)scheme;
    return true;
  }
  /// Puts text on the system's clipboard; false when there is none.
  virtual bool copyToClipboard(const std::string& text) {
    (void)text;
    return false;
  }
  /// Escapes text for a URL query value: UTF-8 bytes, a blank becomes "+".
  static std::string escape(const std::string& text);
};

/// What the game may ask of the platform it runs on.
enum class RuntimePlatform { Linux, Windows, MacOS, Android, IPhone };

}  // namespace nimbrel::platform
