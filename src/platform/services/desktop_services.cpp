/*
 * Builds the device services of a desktop run and hands out pointers to them.
 * DesktopServices::Impl owns them, and services() fills a Services struct whose everyFrame pumps
 * the reminders. Those go to a display and, where makeKeeper() provides one, to a keeper that can
 * show them after the game has exited. Links are checked against a set of schemes gathered once,
 * in a background task, from the XDG association lists and desktop entries. Controller rumble and
 * the local event log work apart from these, on the settings store and clock they are given.
 */
#include "platform/services/desktop_services.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/tasks.h"
#include "platform/services/dbus_reminder_display.h"
#include "platform/services/desktop_notifications.h"
#ifdef __EMSCRIPTEN__
#include "platform/services/page_reminders.h"
#else
#include "platform/services/background_reminder_display.h"
#include "platform/services/user_timers.h"
#endif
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
  // The controller is looked up again on each call, so one plugged in or pulled out during play is
  // noticed at the next effect. Without one the pattern is only logged.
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
  // Low- and high-frequency motor strength, each out of 0xFFFF, then the duration in milliseconds.
  // A heavy impact runs the low motor at 0xC000, about 75 %, and the high one at full strength for
  // 160 ms.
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
    // The first device that SDL both knows as a game controller and manages to open wins. One that
    // fails to open leaves controller_ null, and the search goes on.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i) && (controller_ = SDL_GameControllerOpen(i))) return controller_;
    return nullptr;
  }
  SettingsStore& store_;
  // Off until setEnabled() is called: this class writes the switch to the store but does not read
  // it back.
  bool enabled_ = false;
  SDL_GameController* controller_ = nullptr;
};

// Analytics never leave this machine: each event is a line of a local file.
class LocalAnalytics : public GameAnalytics, public AppEvents {
 public:
  LocalAnalytics(std::string path, const Clock& clock) : path_(std::move(path)), clock_(clock) {}
  void initialize() override { append("game-analytics initialise"); }
  // The callback runs before init() returns, with isInitialized() already true; an empty one is
  // skipped.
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
      // warned_ is shared with the write failure below, so a file that cannot be written gives one
      // warning per run and not one per event. Later events still try the file again.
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

constexpr std::string_view kSchemeType = "x-scheme-handler/";

// Adds the schemes among a ;-separated list of types, as .desktop entries write them.
void addSchemesOfTypes(const std::string& types, std::set<std::string>& out) {
  // For example "text/html;x-scheme-handler/mailto;" adds just "mailto". Spaces and a carriage
  // return at the end of a type are cut first, so files with Windows line ends give the same
  // names, and a bare "x-scheme-handler/" adds nothing.
  std::stringstream list(types);
  std::string type;
  while (std::getline(list, type, ';')) {
    while (!type.empty() && (type.back() == ' ' || type.back() == '\r')) type.pop_back();
    if (type.starts_with(kSchemeType) && type.size() > kSchemeType.size())
      out.insert(type.substr(kSchemeType.size()));
  }
}

// A mimeapps.list or mimeinfo.cache: every scheme with a program named in a section that adds
// one. Removals are not weighed: a scheme some list names is taken as handled.
void readAssociations(const std::filesystem::path& file, std::set<std::string>& out) {
  // A file that is missing or cannot be opened yields no lines and so adds nothing; callers need
  // not check for it.
  std::ifstream in(file);
  std::string line;
  bool adds = false;
  while (std::getline(in, line)) {
    if (line.starts_with("[")) {
      adds = line.starts_with("[Default Applications]") ||
             line.starts_with("[Added Associations]") || line.starts_with("[MIME Cache]");
      continue;
    }
    const size_t eq = line.find('=');
    if (!adds || eq == std::string::npos || !line.starts_with(kSchemeType)) continue;
    // An entry without a program does not count: "x-scheme-handler/tel=;" leaves only a semicolon
    // after the equals sign and is passed over, while "x-scheme-handler/tel=dial.desktop;" adds
    // "tel".
    std::string programs = line.substr(eq + 1);
    if (programs.find_first_not_of(" ;") != std::string::npos)
      addSchemesOfTypes(line.substr(0, eq), out);
  }
}

// The MimeType line of a desktop entry's main group.
void readDesktopEntry(const std::filesystem::path& file, std::set<std::string>& out) {
  std::ifstream in(file);
  std::string line;
  // An entry can hold further groups, such as its actions; a MimeType line in one of those, or
  // before the first group header, is ignored. "MimeType=" is nine characters, hence the substr(9)
  // below.
  bool main = false;
  while (std::getline(in, line)) {
    if (line.starts_with("[")) {
      main = line.starts_with("[Desktop Entry]");
      continue;
    }
    if (main && line.starts_with("MimeType=")) addSchemesOfTypes(line.substr(9), out);
  }
}

// An unset and an empty variable both give the fallback. Empty pieces are dropped, so "/a::/b"
// gives "/a" and "/b".
std::vector<std::string> splitPaths(const char* value, const char* fallback) {
  std::vector<std::string> out;
  std::stringstream list(value && *value ? value : fallback);
  std::string dir;
  while (std::getline(list, dir, ':'))
    if (!dir.empty()) out.push_back(dir);
  return out;
}

bool onPath(const std::string& program) {
  for (const std::string& dir : splitPaths(std::getenv("PATH"), "/usr/bin:/bin")) {
    // With an error code, a PATH folder that is missing or cannot be read counts as no match
    // instead of throwing. A directory named like the program does not match either.
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(dir) / program, ec)) return true;
  }
  return false;
}

// SDL hands links to xdg-open; without it nothing opens, whatever the lists say.
std::set<std::string> sessionSchemes() {
  if (!onPath("xdg-open")) return {};
  return schemesWithHandlers(HandlerFolders::ofSession());
}

class SystemUrlHandler : public UrlHandler {
 public:
  // The look-up reads many small files, so it starts here as a task and canOpen() collects its
  // result later.
  SystemUrlHandler() : schemes_(startTask(sessionSchemes)) {}
  void openUrl(const std::string& url) override {
    if (SDL_OpenURL(url.c_str()) != 0)
      Log::warning("could not open " + url + ": " + SDL_GetError());
  }
  // Never waits: until the look-up is done, links are tried as before.
  bool canOpen(const std::string& scheme) override {
    // get() may be called only once on a future and leaves it invalid, so valid() keeps this block
    // from running a second time; from then on known_ holds the answer.
    if (schemes_.valid() &&
        schemes_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      known_ = schemes_.get();
      Log::debug("links: " + std::to_string(known_->size()) + " schemes have a program");
    }
    // No result yet and an empty result differ: without a value every scheme is allowed, while an
    // empty set, as when xdg-open is missing, refuses them all. Schemes are compared exactly,
    // without a colon: "mailto".
    return !known_ || known_->count(scheme) > 0;
  }
  bool copyToClipboard(const std::string& text) override {
    // The SDL clipboard belongs to the video subsystem, so a run that has not started it reports
    // false.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_SetClipboardText(text.c_str()) != 0) return false;
    return true;
  }

 private:
  std::future<std::set<std::string>> schemes_;
  std::optional<std::set<std::string>> known_;
};

// A headless run has no desktop to show anything on.
std::unique_ptr<ReminderDisplay> makeDisplay(bool headless) {
  if (headless) return nullptr;
#ifdef __EMSCRIPTEN__
  return std::make_unique<DbusReminderDisplay>();
#else
  // The D-Bus display blocks until the service answers or the call times out, so it is wrapped in
  // the worker-thread display. DesktopNotifications then sees true at once, and a failed reminder
  // is logged by the wrapper.
  return std::make_unique<BackgroundReminderDisplay>(std::make_unique<DbusReminderDisplay>());
#endif
}

// The desktop keeps the reminders of a windowed run, which starts by cancelling those of the
// last one.
std::unique_ptr<ReminderKeeper> makeKeeper(const std::string& folder, bool headless,
                                           std::vector<std::string> remindArguments) {
#ifdef __EMSCRIPTEN__
  (void)folder, (void)remindArguments;
  if (headless) return nullptr;
  return std::make_unique<PageReminders>();
#else
  const std::string program = UserTimers::thisProgram();
  if (headless || remindArguments.empty() || program.empty()) return nullptr;
  // The program comes first, then its arguments in the given order: with {"--remind"} the command
  // is the program's path followed by "--remind".
  std::vector<std::string> remindCommand{program};
  remindCommand.insert(remindCommand.end(), remindArguments.begin(), remindArguments.end());
  auto timers = std::make_unique<UserTimers>(
      UserTimers::managerBus(), UserTimers::unitFolder(),
      (std::filesystem::path(folder) / DesktopServices::kReminderFile).string(), remindCommand);
  // This has to be done here, because DesktopNotifications hands over nothing until a reminder is
  // scheduled or cancelled, and old reminders could come due before that.
  timers->keep({});
  return timers;
#endif
}

}  // namespace

// With HOME=/home/u and no XDG variables set, applications holds
// /home/u/.local/share/applications, /usr/local/share/applications and /usr/share/applications,
// and config holds /home/u/.config and /etc/xdg. Without HOME, a user folder is listed only if its
// own XDG variable names it.
HandlerFolders HandlerFolders::ofSession() {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  const std::string homeDir = home && *home ? home : "";
  HandlerFolders f;
  std::vector<std::string> data;
  if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
    data.push_back(d);
  else if (!homeDir.empty())
    data.push_back((fs::path(homeDir) / ".local/share").string());
  for (const std::string& d :
       splitPaths(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
    data.push_back(d);
  for (const std::string& d : data)
    f.applications.push_back((fs::path(d) / "applications").string());
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
    f.config.push_back(c);
  else if (!homeDir.empty())
    f.config.push_back((fs::path(homeDir) / ".config").string());
  for (const std::string& c : splitPaths(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg"))
    f.config.push_back(c);
  return f;
}

std::set<std::string> schemesWithHandlers(const HandlerFolders& folders) {
  namespace fs = std::filesystem;
  // The result is the union over all folders, so their order does not matter and a scheme found in
  // several places is kept once.
  std::set<std::string> out;
  for (const std::string& dir : folders.config)
    readAssociations(fs::path(dir) / "mimeapps.list", out);
  for (const std::string& dir : folders.applications) {
    readAssociations(fs::path(dir) / "mimeapps.list", out);
    readAssociations(fs::path(dir) / "mimeinfo.cache", out);
    std::error_code ec;
    // A missing folder sets ec at once and the loop body never runs. An error further in ends the
    // walk of this folder only: what was found so far stays, and the next folder starts with a
    // fresh ec.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".desktop") readDesktopEntry(it->path(), out);
  }
  return out;
}

struct DesktopServices::Impl {
  Impl(const std::string& folder, SettingsStore& store, bool headless, const Clock* c,
       std::vector<std::string> remindArguments)
      : clock(c ? *c : systemClock),
        haptics(store),
        display(makeDisplay(headless)),
        keeper(makeKeeper(folder, headless, std::move(remindArguments))),
        notifications(clock, display.get(), keeper.get()),
        analytics((std::filesystem::path(folder) / "analytics.log").string(), clock) {}
  // The order of these members matters. The clock reference may bind to systemClock, and
  // notifications takes the clock and the raw display and keeper pointers, so those come first.
  // Destruction runs backwards: notifications goes while the keeper still exists, and its
  // destructor can hand over the last batch.
  SystemClock systemClock;
  const Clock& clock;
  DesktopHaptics haptics;
  std::unique_ptr<ReminderDisplay> display;
  std::unique_ptr<ReminderKeeper> keeper;
  DesktopNotifications notifications;
  LocalAnalytics analytics;
  SystemUrlHandler urls;
};

DesktopServices::DesktopServices(const std::string& dataFolder, SettingsStore& store, bool headless,
                                 const Clock* clock, std::vector<std::string> remindArguments)
    : impl_(
          std::make_unique<Impl>(dataFolder, store, headless, clock, std::move(remindArguments))) {}

DesktopServices::~DesktopServices() = default;

// The pointers and the everyFrame callback refer to objects inside impl_, so neither may be used
// once this DesktopServices is destroyed. One analytics object serves both gameAnalytics and
// appEvents, which puts their events in the same file.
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
