#include "platform/services/desktop_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/services/background_reminder_display.h"
#include "platform/services/dbus_reminder_display.h"
#include "platform/services/desktop_notifications.h"
#include "platform/services/reminder_batch.h"
#include "platform/services/user_timers.h"
#include "platform/store/memory_settings_store.h"
#include "services/notification_system.h"
#include "support/child_process.h"
#include "support/game_world.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;
constexpr double kHour = 3600.0;

// A display that keeps what it was asked to show; while unavailable it shows nothing.
class FakeDisplay : public ReminderDisplay {
 public:
  bool show(const std::string& title, const std::string& message) override {
    asked.emplace_back(title, message);
    if (available) shown.emplace_back(title, message);
    return available;
  }
  bool available = true;
  std::vector<std::pair<std::string, std::string>> asked;
  std::vector<std::pair<std::string, std::string>> shown;
};

LocalNotification reminder(int32_t hours, std::string title) {
  LocalNotification n;
  n.delayHours = hours;
  n.title = std::move(title);
  n.message = "message of " + n.title;
  return n;
}

std::vector<std::string> titles(const std::vector<std::pair<std::string, std::string>>& shown) {
  std::vector<std::string> out;
  for (const auto& s : shown) out.push_back(s.first);
  return out;
}

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeDisplay display;
  DesktopNotifications notifications{clock, &display};
};

TEST_F(DesktopNotificationsTest, EachReminderIsShownOnceWhenItComesDueEarliestFirst) {
  notifications.schedule(reminder(8, "eight"));
  notifications.schedule(reminder(2, "two"));
  notifications.schedule(reminder(4, "four"));
  notifications.schedule(reminder(4, "four again"));

  struct Step {
    double at;  // hours after scheduling
    std::vector<std::string> shownSoFar;
  };
  const std::vector<Step> steps{
      {0.0, {}},
      {2.0 - 1.0 / kHour, {}},
      {2.0, {"two"}},
      {3.9, {"two"}},
      {9.0, {"two", "four", "four again", "eight"}},
      {100.0, {"two", "four", "four again", "eight"}},
  };
  const double start = clock.nowUtcSeconds();
  for (const Step& step : steps) {
    clock.set(start + step.at * kHour);
    notifications.pump();
    notifications.pump();
    EXPECT_EQ(titles(display.shown), step.shownSoFar) << step.at << " h";
  }
  EXPECT_EQ(display.shown.front().second, "message of two");
  EXPECT_EQ(notifications.pending(), 0u);
}

TEST_F(DesktopNotificationsTest, CancelAllDropsEveryReminderNotYetShown) {
  notifications.schedule(reminder(2, "two"));
  notifications.schedule(reminder(4, "four"));
  clock.advance(3 * kHour);
  notifications.pump();
  notifications.cancelAll();
  clock.advance(100 * kHour);
  notifications.pump();
  EXPECT_EQ(titles(display.shown), std::vector<std::string>{"two"});
  EXPECT_EQ(notifications.pending(), 0u);
}

TEST_F(DesktopNotificationsTest, WithoutADisplayTheReminderGoesToTheLog) {
  display.available = false;
  DesktopNotifications logOnly(clock, nullptr);
  notifications.schedule(reminder(2, "Cash waiting!"));
  logOnly.schedule(reminder(2, "Get into battle!"));
  clock.advance(2 * kHour);
  Log::Capture log;
  notifications.pump();
  logOnly.pump();
  EXPECT_EQ(display.asked.size(), 1u) << "the display is tried first";
  EXPECT_TRUE(log.contains("reminder: Cash waiting! — message of Cash waiting!"));
  EXPECT_TRUE(log.contains("reminder: Get into battle! — message of Get into battle!"));

  display.available = true;
  notifications.schedule(reminder(2, "shown"));
  clock.advance(2 * kHour);
  Log::Capture quiet;
  notifications.pump();
  EXPECT_FALSE(quiet.contains("reminder: shown")) << "a reminder shown is not logged as well";
}

TEST_F(DesktopNotificationsTest, SchedulingWritesNothingAboveDebug) {
  Log::setQuiet(false);
  Log::setVerbose(false);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 12; ++i)
    notifications.schedule(reminder(2 + i, std::string("r").append(std::to_string(i))));
  const std::string printed = ::testing::internal::GetCapturedStderr();
  Log::setQuiet(true);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(notifications.pending(), 12u);
}

// The real scene on desktop notifications, pumped by the scene's frame.
TEST(DesktopNotificationsInGame, AReminderComesDueOnlyWhileTheGameIsAway) {
  nimbrel::testing::GameWorld w;
  FakeDisplay display;
  DesktopNotifications desktop(w.clock, &display);
  w.scene().services().notifications = &desktop;
  w.scene().services().everyFrame = [&] { desktop.pump(); };
  w.frames(2);

  w.focus(false);
  EXPECT_EQ(desktop.pending(), 12u);
  w.frames(1);
  w.clock.advance(2 * kHour - 1.0);
  w.frames(1);
  EXPECT_TRUE(display.shown.empty()) << "nothing before two hours";
  w.clock.advance(1.0);
  w.frames(1);
  ASSERT_EQ(display.shown.size(), 1u) << "the two-hour reminder, while the game is away";
  bool known = false;
  for (const auto& n : NotificationSystem::notifications)
    known |= n.title == display.shown[0].first && n.message == display.shown[0].second;
  EXPECT_TRUE(known) << display.shown[0].first;

  w.clock.advance(1 * kHour);
  w.focus(true);
  EXPECT_EQ(desktop.pending(), 0u) << "the return cancels the eleven not yet shown";
  w.clock.advance(100 * kHour);
  w.frames(2);
  EXPECT_EQ(display.shown.size(), 1u);
}

// A child process with its standard output on a pipe; stopped and reaped with the object.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    // Everything the child needs is made before the fork: only exec-safe calls after it.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    const int quiet = open("/dev/null", O_WRONLY);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      execv(args[0], args.data());
      _exit(127);
    }
    if (quiet >= 0) close(quiet);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// The next line the child prints, or nothing within the time.
  std::optional<std::string> readLine(int timeoutMs = 5000) {
    std::string line;
    while (true) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
      char c;
      if (read(out_, &c, 1) != 1) return std::nullopt;
      if (c == '\n') return line;
      line += c;
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

constexpr const char* kBusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kPython = "/usr/bin/python3";

bool canRun(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A private session bus for one test.
class PrivateBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBusDaemon)) GTEST_SKIP() << "no " << kBusDaemon;
    bus_.emplace(
        std::vector<std::string>{kBusDaemon, "--session", "--nofork", "--print-address=1"});
    auto a = bus_->readLine();
    ASSERT_TRUE(a.has_value()) << "the bus did not start";
    address = *a;
    own_.emplace("nimbrel-dbus");
    folder = own_->path();
  }
  std::string address;
  fs::path folder;

 private:
  std::optional<nimbrel::testing::TempDir> own_;
  std::optional<Child> bus_;
};

TEST_F(PrivateBusTest, ANotificationServiceShowsTheReminder) {
  if (!canRun(std::string(kPython) + " -c 'import dbus, gi'"))
    GTEST_SKIP() << "no python3-dbus and python3-gi for the fake notification service";
  const fs::path calls = folder / "calls.txt";
  const fs::path server = fs::path(__FILE__).parent_path().parent_path().parent_path() / "support" /
                          "fake_notification_server.py";
  Child service({kPython, server.string(), address, calls.string()});
  ASSERT_EQ(service.readLine(), std::optional<std::string>("ready"));

  DbusReminderDisplay display(address);
  EXPECT_TRUE(display.show("INVASION!", "Monsters destroy our world!"));
  EXPECT_TRUE(display.show("Cash waiting!", "Come back and collect your gold!"));
  // Text that is not UTF-8 still reaches the service instead of stopping the game.
  EXPECT_TRUE(display.show("bad \xff text", "caf\xc3\xa9"));

  std::ifstream in(calls);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(),
            "Nimbrel\tnimbrel\tnimbrel\tINVASION!\tMonsters destroy our world!\n"
            "Nimbrel\tnimbrel\tnimbrel\tCash waiting!\tCome back and collect your gold!\n"
            "Nimbrel\tnimbrel\tnimbrel\tbad ? text\tcaf\xc3\xa9\n");
}

TEST_F(PrivateBusTest, ABusWithoutANotificationServiceLeavesTheReminderToTheLog) {
  DbusReminderDisplay display(address);
  EXPECT_FALSE(display.show("INVASION!", "Monsters destroy our world!"));

  FakeClock clock;
  DesktopNotifications notifications(clock, &display);
  LocalNotification n;
  n.delayHours = 2;
  n.title = "INVASION!";
  n.message = "Monsters destroy our world!";
  notifications.schedule(n);
  clock.advance(2 * kHour);
  Log::Capture log;
  notifications.pump();
  EXPECT_TRUE(log.contains("reminder: INVASION! — Monsters destroy our world!"));
}

TEST(DbusReminderDisplay, NoBusMeansNotShown) {
  for (const char* address : {"", "unix:path=/nonexistent/nimbrel-bus", "not an address"})
    EXPECT_FALSE(DbusReminderDisplay(address).show("t", "m")) << address;
}

using nimbrel::testing::ScopedEnv;

TEST(DbusReminderDisplay, FindsTheSessionBusWithoutStartingOne) {
  const nimbrel::testing::TempDir own("nimbrel-run");
  const fs::path& runtime = own.path();
  {
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere/bus");
    ScopedEnv dir("XDG_RUNTIME_DIR", runtime.c_str());
    EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "unix:path=/somewhere/bus");
  }
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv dir("XDG_RUNTIME_DIR", runtime.c_str());
  EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "") << "no bus socket there";
  std::ofstream(runtime / "bus") << "a plain file is no bus";
  EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "");
  fs::remove(runtime / "bus");
  const std::string socketPath = (runtime / "bus").string();
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socketPath.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "unix:path=" + socketPath);
  close(s);
}

// The sockets this process has open, by inode.
std::set<std::string> openSockets() {
  std::set<std::string> out;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (!ec && target.rfind("socket:", 0) == 0) out.insert(target);
  }
  return out;
}

TEST(DesktopServices, AnalyticsAreLinesOfALocalFileAndNothingIsSent) {
  const nimbrel::testing::TempDir own("nimbrel-analytics");
  const fs::path& folder = own.path();
  MemorySettingsStore store;
  FakeClock clock(1798192800.0);  // 2026-12-25T10:00:00Z
  {
    DesktopServices device(folder.string(), store, /*headless=*/true, &clock);
    Services s = device.services();
    ASSERT_TRUE(s.haptics && s.notifications && s.gameAnalytics && s.appEvents && s.urlHandler);
    ASSERT_TRUE(s.everyFrame);
    const auto before = openSockets();
    int completions = 0;
    s.gameAnalytics->initialize();
    EXPECT_FALSE(s.appEvents->isInitialized());
    s.appEvents->init([&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(s.appEvents->isInitialized());
    s.appEvents->logAppActivation();
    clock.advance(61.0);
    s.appEvents->logAppActivation();
    EXPECT_EQ(openSockets(), before) << "no connection is opened to report anything";
  }
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(folder)) files.push_back(f.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"analytics.log"});
  std::ifstream in(folder / "analytics.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "2026-12-25T10:00:00Z game-analytics initialise\n"
            "2026-12-25T10:00:00Z app-events initialise\n"
            "2026-12-25T10:00:00Z app activation\n"
            "2026-12-25T10:01:01Z app activation\n");
}

// What lies at the analytics file's name; "victim" is someone's file outside the data folder.
struct AnalyticsFileCase {
  const char* name;
  void (*put)(const fs::path& outside, const fs::path& log);
};

TEST(DesktopServices, AnalyticsAreNeverWrittenThroughALinkNorIntoAFileWithOtherNames) {
  const std::vector<AnalyticsFileCase> cases = {
      {"a link to someone's file",
       [](const fs::path& outside, const fs::path& log) {
         fs::create_symlink(outside / "victim", log);
       }},
      {"a link that leads nowhere",
       [](const fs::path& outside, const fs::path& log) {
         fs::create_symlink(outside / "made", log);
       }},
      {"a hard link to someone's file",
       [](const fs::path& outside, const fs::path& log) {
         fs::create_hard_link(outside / "victim", log);
       }},
      {"a FIFO", [](const fs::path&, const fs::path& log) { ::mkfifo(log.c_str(), 0644); }},
  };
  for (const AnalyticsFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const nimbrel::testing::TempDir outside("nimbrel-outside");
    const nimbrel::testing::TempDir data("nimbrel-analytics");
    const std::string notes = "someone's notes\n";
    std::ofstream(outside.path() / "victim") << notes;
    c.put(outside.path(), data.path() / "analytics.log");
    MemorySettingsStore store;
    FakeClock clock;
    Log::Capture log;
    {
      DesktopServices device(data.path().string(), store, /*headless=*/true, &clock);
      Services s = device.services();
      s.gameAnalytics->initialize();
      s.appEvents->logAppActivation();
    }
    std::ifstream in(outside.path() / "victim");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), notes) << "an event was written through a link";
    EXPECT_FALSE(fs::exists(outside.path() / "made")) << "a file was made through a link";
    EXPECT_TRUE(log.contains("analytics.log' is not written")) << "nothing says why";
  }
}

TEST(DesktopServices, TheFrameHookShowsDueRemindersOfAHeadlessRunInTheLog) {
  MemorySettingsStore store;
  FakeClock clock;
  const nimbrel::testing::TempDir own("nimbrel-ds");
  const fs::path& folder = own.path();
  {
    DesktopServices device(folder.string(), store, /*headless=*/true, &clock);
    Services s = device.services();
    s.notifications->schedule(reminder(2, "Monsters are here!"));
    s.everyFrame();
    clock.advance(2 * kHour);
    Log::Capture log;
    s.everyFrame();
    EXPECT_TRUE(log.contains("reminder: Monsters are here! — message of Monsters are here!"));
  }
}

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const fs::path& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(ReminderBatch, KeepsTextsAndTimesWhateverTheyHoldInThem) {
  const nimbrel::testing::TempDir own("nimbrel-batch");
  const std::string file = own.file("reminders.txt");
  const std::vector<KeptReminder> batch{
      {1798192800, "INVASION!", "Monsters destroy our world!"},
      {1798200000, "tab\there", "line\nbreak and back\\slash \\t"},
      {-5, "", ""},
  };
  ASSERT_TRUE(ReminderBatch::write(file, batch));
  const std::vector<KeptReminder> back = ReminderBatch::read(file);
  ASSERT_EQ(back.size(), batch.size());
  for (size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(back[i].dueUtc, batch[i].dueUtc) << i;
    EXPECT_EQ(back[i].title, batch[i].title) << i;
    EXPECT_EQ(back[i].message, batch[i].message) << i;
  }
  EXPECT_EQ(lines(file).size(), 3u) << "one line each";
  EXPECT_TRUE(ReminderBatch::read(own.file("none")).empty());
  std::ofstream(own.file("bad")) << "12\tonly two fields\n";
  EXPECT_TRUE(ReminderBatch::read(own.file("bad")).empty()) << "a damaged file shows nothing";
}

TEST(ReminderBatch, OfTheTimersThatFireAtOnceOnlyTheLatestDueShows) {
  // Due 2, 4, 8 and 14 hours after 0.
  const std::vector<KeptReminder> batch{{2 * 3600, "two", ""},
                                        {4 * 3600, "four", ""},
                                        {8 * 3600, "eight", ""},
                                        {14 * 3600, "14", ""}};
  struct Case {
    const char* what;
    int64_t now;
    std::vector<std::string> shownByTimers;  // what each of the four timers shows, "" nothing
  };
  const std::vector<Case> cases{
      {"on time, one by one", 2 * 3600 + 5, {"two", "", "", ""}},
      {"the next on time", 4 * 3600 + 5, {"", "four", "", ""}},
      {"a little early", 8 * 3600 - 30, {"", "", "eight", ""}},
      {"back after a night off: all missed fire at boot", 10 * 3600, {"", "", "eight", ""}},
      {"all missed", 100 * 3600, {"", "", "", "14"}},
      {"a timer of an older batch firing hours early", 3600, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    for (size_t i = 0; i < batch.size(); ++i) {
      auto r = ReminderBatch::toShow(batch, i, c.now);
      shown.push_back(r ? r->title : "");
    }
    EXPECT_EQ(shown, c.shownByTimers) << c.what;
  }
  EXPECT_FALSE(ReminderBatch::toShow(batch, 4, 100 * 3600)) << "no such timer";
  EXPECT_FALSE(ReminderBatch::toShow({}, 0, 100 * 3600)) << "cancelled: the file is gone";
}

TEST(UserTimers, AnArgumentCannotBreakOutOfItsWordInTheUnitFile) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"/usr/games/nimbrel", "\"/usr/games/nimbrel\""},
      {"/home/a b/my \"games\"", "\"/home/a b/my \\\"games\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"100% $HOME ${X} %h", "\"100%% $$HOME $${X} %%h\""},
      {"; rm -rf ~", "\"; rm -rf ~\""},
      {"x\nExecStartPre=/bin/evil", std::nullopt},
      {"tab\there", std::nullopt},
      {"not \xff utf-8", std::nullopt},
  };
  for (const auto& [argument, word] : cases) EXPECT_EQ(UserTimers::execWord(argument), word);
}

TEST(UserTimers, FindsTheUnitFolderAndTheManagerOfThisLogin) {
  const nimbrel::testing::TempDir own("nimbrel-login");
  {
    ScopedEnv config("XDG_CONFIG_HOME", own.file("config"));
    EXPECT_EQ(UserTimers::unitFolder(), own.file("config") + "/systemd/user");
  }
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", own.path().string());
  EXPECT_EQ(UserTimers::unitFolder(), own.file(".config/systemd/user"));

  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere/bus");
  ScopedEnv runtime("XDG_RUNTIME_DIR", own.path().string());
  EXPECT_EQ(UserTimers::managerBus(), "") << "no systemd folder in the runtime folder";
  fs::create_directory(own.path() / "systemd");
  EXPECT_EQ(UserTimers::managerBus(), "unix:path=/somewhere/bus");
}

// The game on a private session bus with a fake systemd user manager and notification service.
class UserTimersTest : public PrivateBusTest {
 protected:
  void SetUp() override {
    PrivateBusTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!canRun(std::string(kPython) + " -c 'import dbus, gi'"))
      GTEST_SKIP() << "no python3-dbus and python3-gi for the fake services";
    units = folder / "units";
    batchFile = (folder / "reminders.txt").string();
    managerCalls = folder / "manager.txt";
  }

  // Starts a fake service of tests/support that writes its calls to callsFile.
  void startFake(const char* script, const fs::path& callsFile,
                 const char* sleepSeconds = nullptr) {
    const fs::path server =
        fs::path(__FILE__).parent_path().parent_path().parent_path() / "support" / script;
    std::vector<std::string> argv{kPython, server.string(), address, callsFile.string()};
    if (sleepSeconds) argv.push_back(sleepSeconds);
    fakes_.push_back(std::make_unique<Child>(argv));
    ASSERT_EQ(fakes_.back()->readLine(), std::optional<std::string>("ready")) << script;
  }
  void startManager(const char* sleepSeconds = nullptr) {
    startFake("fake_systemd_manager.py", managerCalls, sleepSeconds);
  }

  std::unique_ptr<UserTimers> timers(std::string bus) {
    return std::make_unique<UserTimers>(
        std::move(bus), units.string(), batchFile,
        std::vector<std::string>{"/opt/nimbrel games/nimbrel", "--data-dir", "/d", "--remind"});
  }

  std::vector<std::string> unitFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(units, ec))
      if (!fs::is_directory(f.symlink_status()))
        out.push_back(f.path().lexically_relative(units).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path units;
  std::string batchFile;
  fs::path managerCalls;

 private:
  std::vector<std::unique_ptr<Child>> fakes_;
};

std::string calendar(double utc) {
  const std::time_t t = std::time_t(utc);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

TEST_F(UserTimersTest, AFocusLossLeavesTheBatchToTheManagerAndTheReturnTakesItBack) {
  startManager();
  auto keeper = timers(address);
  nimbrel::testing::GameWorld w;
  FakeDisplay display;
  DesktopNotifications desktop(w.clock, &display, keeper.get());
  w.scene().services().notifications = &desktop;
  w.scene().services().everyFrame = [&] { desktop.pump(); };
  w.frames(2);
  const double lost = w.clock.nowUtcSeconds();
  w.focus(false);
  w.frames(1);
  keeper->waitIdle();
  EXPECT_TRUE(keeper->keeping());

  // Twelve timers at the batch's times, each naming its reminder by number only.
  const std::vector<KeptReminder> batch = ReminderBatch::read(batchFile);
  ASSERT_EQ(batch.size(), 12u);
  const std::vector<int> hours{2, 4, 8, 14, 20, 26, 32, 38, 44, 50, 56, 62};
  std::vector<std::string> expectedFiles, expectedCalls{"Reload"};
  std::map<std::string, int> texts;
  for (size_t i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(batch[i].dueUtc, int64_t(lost) + hours[i] * 3600) << i;
    ++texts[batch[i].title + "|" + batch[i].message];
    const std::string timer = readText(units / ("nimbrel-reminder-" + n + ".timer"));
    EXPECT_NE(timer.find("\nOnCalendar=" + calendar(lost + hours[i] * kHour) + "\n"),
              std::string::npos)
        << timer;
    EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
    EXPECT_EQ(readText(units / ("nimbrel-reminder-" + n + ".service")),
              "[Unit]\nDescription=Nimbrel reminder " + std::to_string(i + 1) +
                  " of 12\n\n[Service]\nType=oneshot\nExecStart=\"/opt/nimbrel games/nimbrel\" "
                  "\"--data-dir\" \"/d\" \"--remind\" " +
                  n + "\n");
    EXPECT_EQ(
        fs::read_symlink(units / "timers.target.wants" / ("nimbrel-reminder-" + n + ".timer")),
        fs::path("..") / ("nimbrel-reminder-" + n + ".timer"));
    for (const char* kind : {".service", ".timer"})
      expectedFiles.push_back("nimbrel-reminder-" + n + kind);
    expectedFiles.push_back("timers.target.wants/nimbrel-reminder-" + n + ".timer");
    expectedCalls.push_back("StartUnit\tnimbrel-reminder-" + n + ".timer\treplace");
  }
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(unitFiles(), expectedFiles);
  EXPECT_EQ(lines(managerCalls), expectedCalls);
  EXPECT_EQ(texts.size(), 6u);
  for (const auto& n : NotificationSystem::notifications)
    EXPECT_EQ(texts[n.title + "|" + n.message], 2) << n.title;

  // Still running in the background: the desktop shows it, the game does not show it again.
  w.clock.advance(3 * kHour);
  w.frames(2);
  EXPECT_TRUE(display.asked.empty());

  w.focus(true);
  w.frames(1);
  keeper->waitIdle();
  EXPECT_FALSE(keeper->keeping());
  EXPECT_TRUE(unitFiles().empty());
  EXPECT_FALSE(fs::exists(batchFile));
  std::vector<std::string> calls = lines(managerCalls);
  ASSERT_EQ(calls.size(), 26u);
  calls.erase(calls.begin(), calls.begin() + 13);
  std::sort(calls.begin(), calls.end());
  std::vector<std::string> stops{"Reload"};
  for (size_t i = 0; i < 12; ++i)
    stops.push_back("StopUnit\tnimbrel-reminder-" + std::to_string(i) + ".timer\treplace");
  std::sort(stops.begin(), stops.end());
  EXPECT_EQ(calls, stops);
  EXPECT_EQ(lines(managerCalls).back(), "Reload") << "stopped, removed, then reloaded";
}

TEST_F(UserTimersTest, TheNextStartOfTheGameCancelsEveryKeptReminder) {
  startManager();
  {
    auto keeper = timers(address);
    keeper->keep({{2000000000, "Cash waiting!", "Come back and collect your gold!"},
                  {2000003600, "INVASION!", "Monsters destroy our world!"}});
  }  // the game exits: the batch is kept
  ASSERT_EQ(unitFiles().size(), 6u);
  ASSERT_TRUE(fs::exists(batchFile));

  // A start of the game as the program makes it, in a login with this bus and unit folder.
  fs::create_directory(folder / "runtime");
  fs::create_directory(folder / "runtime" / "systemd");
  fs::create_directories(folder / "config" / "systemd");
  fs::create_symlink(units, folder / "config" / "systemd" / "user");
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
  ScopedEnv runtime("XDG_RUNTIME_DIR", (folder / "runtime").string());
  ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").string());
  MemorySettingsStore store;
  {
    DesktopServices device(folder.string(), store, /*headless=*/false, nullptr,
                           {"--data-dir", folder.string(), "--remind"});
  }
  EXPECT_TRUE(unitFiles().empty());
  EXPECT_FALSE(fs::exists(batchFile));
  const std::vector<std::string> calls = lines(managerCalls);
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{"StopUnit\tnimbrel-reminder-0.timer\treplace",
                                      "StopUnit\tnimbrel-reminder-1.timer\treplace", "Reload"}))
      << "the timers of a manager that has restarted since are stopped all the same";
}

TEST_F(UserTimersTest, WithoutAManagerTheGameSaysSoOnceAndShowsTheRemindersItself) {
  for (const bool busThere : {true, false}) {
    SCOPED_TRACE(busThere ? "a bus without a manager" : "no bus at all");
    Log::Capture log;
    auto keeper = timers(busThere ? address : "");
    FakeClock clock;
    FakeDisplay display;
    DesktopNotifications desktop(clock, &display, keeper.get());
    for (int batch = 0; batch < 3; ++batch) {
      desktop.cancelAll();
      desktop.schedule(reminder(2, "two"));
      desktop.schedule(reminder(4, "four"));
      desktop.pump();
      keeper->waitIdle();
    }
    EXPECT_FALSE(keeper->keeping());
    clock.advance(2 * kHour);
    desktop.pump();
    EXPECT_EQ(titles(display.shown), std::vector<std::string>{"two"});
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) {
                              return l.find("no systemd user manager") != std::string::npos;
                            }),
              1);
    EXPECT_FALSE(fs::exists(units));
    EXPECT_FALSE(fs::exists(batchFile));
  }
}

TEST_F(UserTimersTest, AnArgumentThatWouldBreakTheUnitFileKeepsTheRemindersInTheGame) {
  startManager();
  Log::Capture log;
  UserTimers keeper(address, units.string(), batchFile,
                    {"/bin/nimbrel", "--data-dir", "/x\nExecStartPre=/bin/evil", "--remind"});
  keeper.keep({{2000000000, "t", "m"}});
  keeper.waitIdle();
  EXPECT_FALSE(keeper.keeping());
  for (const std::string& f : unitFiles())
    EXPECT_EQ(readText(units / f).find("evil"), std::string::npos) << f;
  EXPECT_TRUE(lines(managerCalls).empty()) << "nothing is started";
  EXPECT_TRUE(log.contains("cannot be put in a unit file"));
}

// The words of a unit's ExecStart line, as systemd reads the quoting the game writes.
std::vector<std::string> execStart(const std::string& unit) {
  const std::string key = "\nExecStart=";
  const size_t at = unit.find(key);
  if (at == std::string::npos) return {};
  const std::string line = unit.substr(at + key.size(), unit.find('\n', at + 1) - at - key.size());
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (ch == '\\' && quoted && i + 1 < line.size()) {
      word += line[++i];
    } else if ((ch == '%' || ch == '$') && i + 1 < line.size() && line[i + 1] == ch) {
      word += line[++i];
    } else if (ch == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// What the manager runs when the timers fire, after the game has exited: here all the timers of
// a batch whose first three came due while the machine was off fire at once, as at a boot.
TEST_F(UserTimersTest, TheTimersOfABatchMissedWhileOffShowOnlyTheLatestAsTheGamesOwn) {
  startManager();
  const fs::path shown = folder / "shown.txt";
  startFake("fake_notification_server.py", shown);
  // A data folder whose name systemd would otherwise read as specifiers and variables.
  const fs::path data = folder / "my 100% \"saves\" $HOME";
  fs::create_directory(data);
  batchFile = (data / DesktopServices::kReminderFile).string();
  const int64_t now = int64_t(std::time(nullptr));
  {
    UserTimers keeper(address, units.string(), batchFile,
                      {NIMBREL_BINARY, "--data-dir", data.string(), "--remind"});
    keeper.keep({{now - 3 * 3600, "INVASION!", "Monsters destroy our world!"},
                 {now - 2 * 3600, "Are you ready?", "It's time to save the galaxy!"},
                 {now - 3600, "Cash waiting!", "Come back and collect your gold!"},
                 {now + 10 * 3600, "Galaxy needs you!", "not yet"}});
  }
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
  for (size_t i = 0; i < 4; ++i) {
    const std::vector<std::string> command =
        execStart(readText(units / UserTimers::serviceName(i)));
    ASSERT_EQ(command.size(), 5u) << i;
    EXPECT_EQ(command[2], data.string());
    const nimbrel::testing::ProcessResult run = nimbrel::testing::runProcess(command);
    EXPECT_EQ(run.exitCode, 0) << run.output;
  }
  EXPECT_EQ(readText(shown),
            "Nimbrel\tnimbrel\tnimbrel\tCash waiting!\tCome back and collect your gold!\n");
}

// Neither a manager nor a notification service that never answers costs the game a frame.
using Steady = std::chrono::steady_clock;

// The slowest of the calls it times, in milliseconds.
struct Slowest {
  double ms = 0.0;
  template <class F>
  void time(F&& what) {
    const auto start = Steady::now();
    what();
    ms = std::max(ms, std::chrono::duration<double, std::milli>(Steady::now() - start).count());
  }
};

// The game's calls into the notifications, timed.
class TimedNotifications : public NotificationService {
 public:
  TimedNotifications(NotificationService& inner, Slowest& slowest)
      : inner_(inner), slowest_(slowest) {}
  int32_t schedule(const LocalNotification& n) override {
    int32_t id = 0;
    slowest_.time([&] { id = inner_.schedule(n); });
    return id;
  }
  void cancelAll() override {
    slowest_.time([&] { inner_.cancelAll(); });
  }

 private:
  NotificationService& inner_;
  Slowest& slowest_;
};

TEST_F(UserTimersTest, ABusThatNeverAnswersStallsNoFrame) {
  startManager("30");
  const fs::path shown = folder / "shown.txt";
  startFake("fake_notification_server.py", shown, "30");
  auto keeper = timers(address);
  auto display =
      std::make_unique<BackgroundReminderDisplay>(std::make_unique<DbusReminderDisplay>(address));
  nimbrel::testing::GameWorld w;
  DesktopNotifications desktop(w.clock, display.get(), keeper.get());
  Slowest services, steps;
  TimedNotifications timed(desktop, services);
  w.scene().services().notifications = &timed;
  w.scene().services().everyFrame = [&] { services.time([&] { desktop.pump(); }); };

  w.frames(2);
  steps.time([&] { w.focus(false); });  // hands the batch over
  for (int i = 0; i < 30; ++i) steps.time([&] { w.frames(1); });
  w.clock.advance(3 * kHour);
  for (int i = 0; i < 30; ++i) steps.time([&] { w.frames(1); });  // shows the two-hour one
  steps.time([&] { w.focus(true); });                             // cancels
  for (int i = 0; i < 30; ++i) steps.time([&] { w.frames(1); });
  // Correctness bounds, not a benchmark: a call that waited would take two seconds or more. The
  // reminders' own share of a frame stays below a frame at 20 per second; the whole frame, with
  // the game's work on a loaded machine, well below the shortest wait.
  EXPECT_LT(services.ms, 50.0);
  EXPECT_LT(steps.ms, 500.0);
  EXPECT_FALSE(keeper->keeping());
  Log::Capture log;
  const auto closing = Steady::now();
  display.reset();
  keeper.reset();
  const double closeSeconds = std::chrono::duration<double>(Steady::now() - closing).count();
  EXPECT_LT(closeSeconds, 15.0) << "the exit waits for one unanswered call of each, not for all";
  EXPECT_TRUE(log.contains("reminder: ")) << "the reminder nobody showed is in the log";
}

// With a real systemd user manager: run by hand, in a throwaway login whose manager has
// XDG_CONFIG_HOME pointed at a folder of its own, with NIMBREL_REAL_USER_MANAGER=1 set. It takes
// a minute and a half.
TEST(UserTimersOnThisLogin, ARealManagerShowsAReminderAMinuteOutAfterTheGameHasExited) {
  if (!std::getenv("NIMBREL_REAL_USER_MANAGER"))
    GTEST_SKIP() << "set NIMBREL_REAL_USER_MANAGER=1 in a throwaway login with a user manager";
  const std::string bus = UserTimers::managerBus();
  ASSERT_FALSE(bus.empty()) << "no user manager in this login";
  const nimbrel::testing::TempDir own("nimbrel-real");
  const fs::path shown = own.path() / "shown.txt";
  const fs::path server = fs::path(__FILE__).parent_path().parent_path().parent_path() / "support" /
                          "fake_notification_server.py";
  Child service({kPython, server.string(), bus, shown.string()});
  ASSERT_EQ(service.readLine(), std::optional<std::string>("ready"));
  const int64_t now = int64_t(std::time(nullptr));
  {
    UserTimers keeper(bus, UserTimers::unitFolder(),
                      (own.path() / DesktopServices::kReminderFile).string(),
                      {NIMBREL_BINARY, "--data-dir", own.path().string(), "--remind"});
    keeper.keep({{now + 60, "Cash waiting!", "Come back and collect your gold!"},
                 {now + 3600, "INVASION!", "Monsters destroy our world!"}});
    keeper.waitIdle();
    ASSERT_TRUE(keeper.keeping());
  }  // the game has exited
  for (int i = 0; i < 150 && readText(shown).empty(); ++i) ::sleep(1);
  EXPECT_EQ(readText(shown),
            "Nimbrel\tnimbrel\tnimbrel\tCash waiting!\tCome back and collect your gold!\n");
  UserTimers cancel(bus, UserTimers::unitFolder(),
                    (own.path() / DesktopServices::kReminderFile).string(), {"/x"});
  cancel.keep({});
  cancel.waitIdle();
}

// The first half of a power cut, run by hand as above with NIMBREL_REAL_USER_MANAGER_DATA set to
// a folder that outlives the test: leaves a batch due in 20 s, 40 s and an hour and exits. Stop
// the manager at once, start it again a minute later: the two missed timers fire at its start,
// and only the 40 s one may show.
TEST(UserTimersOnThisLogin, LeavesABatchToMissWhileTheManagerIsDown) {
  const char* data = std::getenv("NIMBREL_REAL_USER_MANAGER_DATA");
  if (!data) GTEST_SKIP() << "set NIMBREL_REAL_USER_MANAGER_DATA to a folder";
  const int64_t now = int64_t(std::time(nullptr));
  UserTimers keeper(UserTimers::managerBus(), UserTimers::unitFolder(),
                    (fs::path(data) / DesktopServices::kReminderFile).string(),
                    {NIMBREL_BINARY, "--data-dir", data, "--remind"});
  keeper.keep({{now + 20, "first", "missed"},
               {now + 40, "second", "missed, the latest"},
               {now + 3600, "third", "not yet"}});
  keeper.waitIdle();
  EXPECT_TRUE(keeper.keeping());
}

}  // namespace
}  // namespace nimbrel::platform
