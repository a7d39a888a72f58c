#include "platform/services/desktop_services.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/services/dbus_reminder_display.h"
#include "platform/services/desktop_notifications.h"
#include "platform/store/own_file.h"
#include "platform/store/settings_store.h"

namespace nimbrel::platform {

namespace {

// Rumble on a game controller when one is attached. The controller subsystems start only when
// a controller is asked for, because starting them eagerly costs about a second at start-up.
class DesktopHaptics : public Haptics {
 public:
  explicit DesktopHaptics(SettingsStore& store) : store_(store) {}
  ~DesktopHaptics() override {
    if (controller_) SDL_GameControllerClose(controller_);
  }
  bool enabled() const override { return enabled_; }
  void setEnabled(bool on) override {
    enabled_ = on;
    store_.setBool("VibrationState", on);
    store_.save();
  }
  void play(HapticPattern pattern) override {
    if (!enabled_) return;
    if (SDL_GameController* c = controller()) {
      auto [low, high, ms] = strength(pattern);
      SDL_GameControllerRumble(c, low, high, ms);
    } else {
      Log::debug("haptics: " + std::string(name(pattern)));
    }
  }

 private:
  static std::tuple<Uint16, Uint16, Uint32> strength(HapticPattern p) {
    switch (p) {
      case HapticPattern::LightImpact:
        return {0x2000, 0x4000, 40};
      case HapticPattern::MediumImpact:
        return {0x5000, 0x7000, 70};
      case HapticPattern::HeavyImpact:
        return {0xC000, 0xFFFF, 160};
      case HapticPattern::Failure:
        return {0x9000, 0x3000, 220};
    }
    return {0, 0, 0};
  }
  static const char* name(HapticPattern p) {
    switch (p) {
      case HapticPattern::LightImpact:
        return "light impact";
      case HapticPattern::MediumImpact:
        return "medium impact";
      case HapticPattern::HeavyImpact:
        return "heavy impact";
      case HapticPattern::Failure:
        return "failure";
    }
    return "";
  }
  SDL_GameController* controller() {
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
    if (controller_) SDL_GameControllerClose(controller_);  // unplugged: look for another
    controller_ = nullptr;
    // Only look when the device list says one is there; that check is cheap.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
      if (SDL_NumJoysticks() <= 0) return nullptr;
      if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i) && (controller_ = SDL_GameControllerOpen(i))) return controller_;
    return nullptr;
  }
  SettingsStore& store_;
  bool enabled_ = false;
  SDL_GameController* controller_ = nullptr;
};

// Analytics never leave this machine: each event is a line of a local file.
class LocalAnalytics : public GameAnalytics, public AppEvents {
 public:
  LocalAnalytics(std::string path, const Clock& clock) : path_(std::move(path)), clock_(clock) {}
  void initialize() override { append("game-analytics initialise"); }
  void init(std::function<void()> onInitComplete) override {
    initialized_ = true;
    append("app-events initialise");
    if (onInitComplete) onInitComplete();
  }
  bool isInitialized() const override { return initialized_; }
  void logAppActivation() override { append("app activation"); }

 private:
  void append(const std::string& event) {
    const std::string line = Clock::formatIso8601(clock_.nowUtcSeconds()) + " " + event + "\n";
    const OwnFile file(path_, O_WRONLY | O_APPEND | O_CREAT);
    // A file of other names too (a hard link) is someone else's as well: it is not written.
    const std::string problem = file.sharedName ? "it has other names too" : file.problem;
    if (!problem.empty()) {
      if (!warned_) Log::warning("analytics: '" + path_ + "' is not written (" + problem + ")");
      warned_ = true;
      return;
    }
    if (::write(file.fd, line.data(), line.size()) < 0 && !warned_) {
      Log::warning("analytics: cannot write '" + path_ + "': " + std::strerror(errno));
      warned_ = true;
    }
  }
  std::string path_;
  const Clock& clock_;
  bool initialized_ = false;
  bool warned_ = false;
};

class SystemUrlHandler : public UrlHandler {
 public:
  void openUrl(const std::string& url) override {
    if (SDL_OpenURL(url.c_str()) != 0)
      Log::warning("could not open " + url + ": " + SDL_GetError());
  }
};

}  // namespace

struct DesktopServices::Impl {
  Impl(const std::string& folder, SettingsStore& store, bool headless, const Clock* c)
      : clock(c ? *c : systemClock),
        haptics(store),
        // A headless run has no desktop to show anything on.
        display(headless ? nullptr : std::make_unique<DbusReminderDisplay>()),
        notifications(clock, display.get()),
        analytics((std::filesystem::path(folder) / "analytics.log").string(), clock) {}
  SystemClock systemClock;
  const Clock& clock;
  DesktopHaptics haptics;
  std::unique_ptr<DbusReminderDisplay> display;
  DesktopNotifications notifications;
  LocalAnalytics analytics;
  SystemUrlHandler urls;
};

DesktopServices::DesktopServices(const std::string& dataFolder, SettingsStore& store, bool headless,
                                 const Clock* clock)
    : impl_(std::make_unique<Impl>(dataFolder, store, headless, clock)) {}

DesktopServices::~DesktopServices() = default;

Services DesktopServices::services() {
  Services s;
  s.haptics = &impl_->haptics;
  s.notifications = &impl_->notifications;
  s.gameAnalytics = &impl_->analytics;
  s.appEvents = &impl_->analytics;
  s.urlHandler = &impl_->urls;
  s.everyFrame = [impl = impl_.get()] { impl->notifications.pump(); };
  return s;
}

}  // namespace nimbrel::platform
