#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/device_services.h"

namespace nimbrel::platform {

class SettingsStore;

/// Haptics that remember what they were asked, for tests; the switch is kept in the store
/// under switchKey.
class RecordingHaptics : public Haptics {
 public:
  RecordingHaptics(SettingsStore* store, std::string switchKey)
      : store_(store), key_(std::move(switchKey)) {}
  bool enabled() const override { return enabled_; }
  void setEnabled(bool on) override;
  void play(HapticPattern pattern) override;
  /// Patterns felt: only those requested while the switch was on.
  std::vector<HapticPattern> felt;

 private:
  SettingsStore* store_;
  std::string key_;
  bool enabled_ = false;
};

/// Notifications kept in a list, for tests.
class RecordingNotifications : public NotificationService {
 public:
  int32_t schedule(const LocalNotification& n) override {
    scheduled.push_back(n);
    return n.id;
  }
  void cancelAll() override {
    scheduled.clear();
    ++cancelCount;
  }
  void askPermission() override { ++permissionAsks; }
  std::vector<LocalNotification> scheduled;
  int cancelCount = 0;
  int permissionAsks = 0;
};

/// Links opened and text copied, kept in lists for tests; every scheme has a program unless
/// handledSchemes says which do.
class RecordingUrlHandler : public UrlHandler {
 public:
  void openUrl(const std::string& url) override { opened.push_back(url); }
  bool canOpen(const std::string& scheme) override {
    return !handledSchemes || handledSchemes->count(scheme) > 0;
  }
  bool copyToClipboard(const std::string& text) override {
    if (!hasClipboard) return false;
    copied.push_back(text);
    return true;
  }
  std::vector<std::string> opened;
  std::vector<std::string> copied;
  std::optional<std::set<std::string>> handledSchemes;
  bool hasClipboard = true;
};

class RecordingGameAnalytics : public GameAnalytics {
 public:
  void initialize() override { ++initializations; }
  int initializations = 0;
};

/// Initialises at once and counts activations.
class RecordingAppEvents : public AppEvents {
 public:
  void init(std::function<void()> onInitComplete) override {
    initialized_ = true;
    if (onInitComplete) onInitComplete();
  }
  bool isInitialized() const override { return initialized_; }
  void logAppActivation() override { ++activations; }
  int activations = 0;

 private:
  bool initialized_ = false;
};

}  // namespace nimbrel::platform
