/*
 * Tests for desktop reminders, the D-Bus display that shows them, session bus lookup and the local
 * analytics file. A reminder is scheduled with a delay in hours, the fake clock is moved, and a
 * pump (called directly or from the frame hook) hands what is due to a display, or to the log if
 * the display is missing or returns false. The D-Bus tests start a private bus daemon, and where
 * needed a fake notification service, as child processes, and skip themselves when the needed
 * programs are missing. The analytics tests run a whole headless device on a temporary folder and
 * read the file back once the device is destroyed.
 */
#include "platform/services/desktop_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/services/dbus_reminder_display.h"
#include "platform/services/desktop_notifications.h"
#include "platform/store/memory_settings_store.h"
#include "services/notification_system.h"
#include "support/game_world.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace nimbrel::platform {
namespace {

namespace fs = std::filesystem;
// The fake clock counts seconds while reminders are given in hours, so a two-hour reminder comes
// due after 2 * kHour = 7200.
constexpr double kHour = 3600.0;

// A display that keeps what it was asked to show; while unavailable it shows nothing.
class FakeDisplay : public ReminderDisplay {
 public:
  bool show(const std::string& title, const std::string& message) override {
    // Every request is recorded before availability is looked at, so a test can tell "asked and
    // refused" from "never asked".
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
  // Built from n.title because the title parameter has just been moved from.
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
  // Declared last because it is given the clock and the display: members are built in this order
  // and destroyed in reverse, so both outlive it.
  DesktopNotifications notifications{clock, &display};
};

// Reminders are scheduled out of order, and two share the same hour. The jump from 3.9 h to 9 h
// makes three due in a single pump, which checks that they come out by due time and that the tie
// at four hours keeps the scheduling order.
TEST_F(DesktopNotificationsTest, EachReminderIsShownOnceWhenItComesDueEarliestFirst) {
  notifications.schedule(reminder(8, "eight"));
  notifications.schedule(reminder(2, "two"));
  notifications.schedule(reminder(4, "four"));
  notifications.schedule(reminder(4, "four again"));

  struct Step {
    double at;  // hours after scheduling
    // The whole list shown since the start, not just what this step adds.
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
    // Set from the fixed start, not advanced, so each step's time is absolute: the second step
    // lands at 7199 s, one second before the first reminder is due.
    clock.set(start + step.at * kHour);
    notifications.pump();
    // The second pump at the same instant would repeat a reminder that was shown but not removed.
    notifications.pump();
    EXPECT_EQ(titles(display.shown), step.shownSoFar) << step.at << " h";
  }
  EXPECT_EQ(display.shown.front().second, "message of two");
  EXPECT_EQ(notifications.pending(), 0u);
}

TEST_F(DesktopNotificationsTest, CancelAllDropsEveryReminderNotYetShown) {
  notifications.schedule(reminder(2, "two"));
  notifications.schedule(reminder(4, "four"));
  // Three hours lies between the two reminders, so one has been shown and one is still pending
  // when everything is cancelled.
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
  // Covers the other way to have no display: a null pointer, as against one that is present but
  // returns false.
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

  // The same object goes back to the display as soon as it accepts again; an earlier refusal does
  // not switch it to the log for good.
  display.available = true;
  notifications.schedule(reminder(2, "shown"));
  clock.advance(2 * kHour);
  Log::Capture quiet;
  notifications.pump();
  EXPECT_FALSE(quiet.contains("reminder: shown")) << "a reminder shown is not logged as well";
}

TEST_F(DesktopNotificationsTest, SchedulingWritesNothingAboveDebug) {
  // Quiet is turned off so that a line logged while scheduling would reach the captured stderr;
  // otherwise the empty result would prove nothing. It is turned on again below, before the
  // checks.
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
  // The reminders are pumped by the scene's own frame hook, so time moved on the clock has no
  // effect until w.frames() runs.
  w.scene().services().everyFrame = [&] { desktop.pump(); };
  w.frames(2);

  // Losing focus is what schedules the reminders; the test itself schedules none.
  w.focus(false);
  EXPECT_EQ(desktop.pending(), 12u);
  w.frames(1);
  // Stops one second short of two hours; the single second added afterwards must be what makes the
  // first reminder due.
  w.clock.advance(2 * kHour - 1.0);
  w.frames(1);
  EXPECT_TRUE(display.shown.empty()) << "nothing before two hours";
  w.clock.advance(1.0);
  w.frames(1);
  ASSERT_EQ(display.shown.size(), 1u) << "the two-hour reminder, while the game is away";
  bool known = false;
  // Title and message must match the same table entry, so a title paired with another entry's
  // message is not accepted.
  for (const auto& n : NotificationSystem::notifications)
    known |= n.title == display.shown[0].first && n.message == display.shown[0].second;
  EXPECT_TRUE(known) << display.shown[0].first;

  w.clock.advance(1 * kHour);
  w.focus(true);
  EXPECT_EQ(desktop.pending(), 0u) << "the return cancels the eleven not yet shown";
  // Goes far past the remaining delays, so a reminder that survived the cancel would show up as a
  // second entry.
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
    // The pointers lead into argv's own strings, which is why argv is taken by value and must not
    // change before the exec.
    for (auto& a : argv) args.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    args.push_back(nullptr);
    int fds[2];
    // With no pipe, pid_ and out_ stay -1: the destructor does nothing, and readLine times out
    // because poll ignores a negative descriptor.
    if (pipe(fds) != 0) return;
    const int quiet = open("/dev/null", O_WRONLY);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      execv(args[0], args.data());
      // Reached only if execv fails. _exit skips the exit handlers and stream flushing inherited
      // from the test process, which would otherwise run a second time here.
      _exit(127);
    }
    if (quiet >= 0) close(quiet);
    // The parent must give up its copy of the write end, or the pipe would never report end of
    // file after the child exits.
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    // The guard matters after a failed fork: kill with -1 would signal every process this user may
    // signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Blocks until the child has ended, so a program run this way must stop on SIGTERM.
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // A copy would signal the same process and close the same descriptor a second time.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// The next line the child prints, or nothing within the time.
  std::optional<std::string> readLine(int timeoutMs = 5000) {
    std::string line;
    while (true) {
      pollfd p{out_, POLLIN, 0};
      // The timeout starts anew for each byte, so a slow line may take longer than timeoutMs in
      // total.
      if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
      char c;
      // Reading one byte at a time leaves whatever follows the newline in the pipe for the next
      // call. At end of file an unfinished line is dropped and nothing is returned.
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
  // The command passes through the shell, so its arguments need shell quoting; only exit status 0
  // counts as success.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A private session bus for one test.
class PrivateBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBusDaemon)) GTEST_SKIP() << "no " << kBusDaemon;
    // --nofork keeps the daemon as the very process that Child stops, and --print-address=1 writes
    // the address to standard output, the pipe read next.
    bus_.emplace(
        std::vector<std::string>{kBusDaemon, "--session", "--nofork", "--print-address=1"});
    // Reading the address also waits for the daemon to start; a daemon that exits early gives
    // nothing, and the assertion then keeps the test body from running.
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
  // Declared after own_ so that the daemon is stopped before the temporary folder goes.
  std::optional<Child> bus_;
};

TEST_F(PrivateBusTest, ANotificationServiceShowsTheReminder) {
  if (!canRun(std::string(kPython) + " -c 'import dbus, gi'"))
    GTEST_SKIP() << "no python3-dbus and python3-gi for the fake notification service";
  const fs::path calls = folder / "calls.txt";
  // Three parents up from tests/platform/services/desktop_services_test.cpp is tests, which holds
  // support.
  const fs::path server = fs::path(__FILE__).parent_path().parent_path().parent_path() / "support" /
                          "fake_notification_server.py";
  Child service({kPython, server.string(), address, calls.string()});
  // Waits until the service says it is up, since a reminder sent earlier could find no one to take
  // it.
  ASSERT_EQ(service.readLine(), std::optional<std::string>("ready"));

  DbusReminderDisplay display(address);
  EXPECT_TRUE(display.show("INVASION!", "Monsters destroy our world!"));
  EXPECT_TRUE(display.show("Cash waiting!", "Come back and collect your gold!"));
  // Text that is not UTF-8 still reaches the service instead of stopping the game.
  EXPECT_TRUE(display.show("bad \xff text", "caf\xc3\xa9"));

  // The service is still running here, so each call must already be in the file by the time show()
  // returns. In the third line the stray byte 0xff has become "?", while the valid two-byte
  // character passes unchanged.
  std::ifstream in(calls);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(),
            "Nimbrel\tINVASION!\tMonsters destroy our world!\n"
            "Nimbrel\tCash waiting!\tCome back and collect your gold!\n"
            "Nimbrel\tbad ? text\tcaf\xc3\xa9\n");
}

TEST_F(PrivateBusTest, ABusWithoutANotificationServiceLeavesTheReminderToTheLog) {
  DbusReminderDisplay display(address);
  // A reachable bus is not enough: show() must report false when nobody on it takes notifications,
  // as that result is what sends the reminder to the log below.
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
    // The variable wins over the runtime folder and is returned as it stands, though nothing
    // exists at that path.
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere/bus");
    ScopedEnv dir("XDG_RUNTIME_DIR", runtime.c_str());
    EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "unix:path=/somewhere/bus");
  }
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv dir("XDG_RUNTIME_DIR", runtime.c_str());
  EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "") << "no bus socket there";
  // The name alone is not enough: an ordinary file called "bus" must not be taken for the session
  // bus.
  std::ofstream(runtime / "bus") << "a plain file is no bus";
  EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "");
  // bind fails if something already exists at the path.
  fs::remove(runtime / "bus");
  const std::string socketPath = (runtime / "bus").string();
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // At most one byte less than the array is copied into the zeroed struct, so the path stays
  // null-terminated.
  socketPath.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
  // bind creates the socket file, and no listen follows, so the lookup has to succeed without
  // connecting.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  EXPECT_EQ(DbusReminderDisplay::sessionBusAddress(), "unix:path=" + socketPath);
  close(s);
}

// The sockets this process has open, by inode.
std::set<std::string> openSockets() {
  std::set<std::string> out;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // The error code overload is used because a descriptor may be gone by the time its link is
    // read; such an entry is skipped.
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
    // Taken after the device is built, so only sockets that appear during the analytics calls and
    // are still open at the end make a difference.
    const auto before = openSockets();
    int completions = 0;
    s.gameAnalytics->initialize();
    // Initialising the game analytics must not mark the app events as initialised too.
    EXPECT_FALSE(s.appEvents->isInitialized());
    s.appEvents->init([&] { ++completions; });
    // The callback has already run when init() returns; the check does not wait for it.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(s.appEvents->isInitialized());
    s.appEvents->logAppActivation();
    // 61 seconds carries into the minutes, turning 10:00:00 into 10:01:01 in the last expected
    // line.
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
  // A plain function pointer, so the lambdas below cannot capture and get both paths as arguments.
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
         // The target does not exist, so a plain open-and-create through the link would make
         // "made" outside the data folder.
         fs::create_symlink(outside / "made", log);
       }},
      {"a hard link to someone's file",
       [](const fs::path& outside, const fs::path& log) {
         // A hard link is not a symbolic link and looks like a regular file, so refusing symbolic
         // links alone would not catch it.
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
    // Capturing starts before the device exists, so the refusal is seen whether it is logged on
    // construction or on the first event. In the FIFO case, an open for writing that waits for a
    // reader would hang the test here.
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
    // A frame before the reminder is due, run outside the capture; the next one, two hours later,
    // has to produce the line.
    s.everyFrame();
    clock.advance(2 * kHour);
    Log::Capture log;
    s.everyFrame();
    EXPECT_TRUE(log.contains("reminder: Monsters are here! — message of Monsters are here!"));
  }
}

}  // namespace
}  // namespace nimbrel::platform
