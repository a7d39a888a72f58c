/*
 * Leaves reminders to the user's systemd manager. The caller's thread only stores the batch and
 * wakes the worker, which takes the newest one, clears away earlier reminder units, writes the
 * batch file and the new units, has the manager reload, and starts the timers. That order matters,
 * since the manager learns of unit files on reload and a started timer may fire at once. The mutex
 * guards the waiting batch and the busy and stopping flags, while the bus connection belongs to
 * the worker alone.
 */
#include "platform/services/user_timers.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/base/log.h"
#include "platform/services/dbus_reminder_display.h"

namespace nimbrel::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kManager = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";
// A manager that has not answered by then counts as gone for the rest of the batch, so that
// the game's exit waits for one such call at most.
constexpr int kCallTimeoutMs = 3000;

// "2027-01-04 12:30:00 UTC"
std::string calendarTime(int64_t utc) {
  // The zone is written out, so the time means the same whatever zone the machine is in. For 0 the
  // text is "1970-01-01 00:00:00 UTC".
  const std::time_t t = std::time_t(utc);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

bool writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  // A full disk may show only when the buffered text is really written, so the stream is flushed
  // before it is tested.
  out.flush();
  return bool(out);
}

}  // namespace

// The worker's connection to the session bus, kept from one batch to the next. One that did not
// open is tried again with the next batch.
struct UserTimers::Bus {
  DBusConnection* connection = nullptr;
  bool gone = false;  // a call went unanswered

  ~Bus() {
    if (!connection) return;
    // A private connection belongs to its opener, and libdbus wants it closed before the last
    // reference is dropped.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }

  bool open(const std::string& address) {
    if (connection) return true;
    if (address.empty()) return false;
    DBusError error;
    dbus_error_init(&error);
    connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection) {
      // Losing the bus must not end the game, so libdbus is told not to exit the process.
      dbus_connection_set_exit_on_disconnect(connection, FALSE);
      // The bus takes other calls only after this registration. A failure undoes the opening, so
      // connection is set only once registered.
      if (!dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
      }
    }
    dbus_error_free(&error);
    return connection != nullptr;
  }

  bool managerPresent() {
    DBusError error;
    dbus_error_init(&error);
    const bool present = dbus_bus_name_has_owner(connection, kManager, &error);
    dbus_error_free(&error);
    return present;
  }

  // One call to the manager with string arguments. A unit the manager does not know is no
  // failure for StopUnit: it is stopped already.
  bool call(const char* method, const std::vector<std::string>& args) {
    if (gone) return false;
    DBusMessage* m =
        dbus_message_new_method_call(kManager, kManagerPath, kManagerInterface, method);
    if (!m) return false;
    for (const std::string& a : args) {
      const char* text = a.c_str();
      dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, m, kCallTimeoutMs, &error);
    dbus_message_unref(m);
    bool ok = reply != nullptr;
    if (reply) dbus_message_unref(reply);
    if (!ok) {
      const std::string name = error.name ? error.name : "";
      // Only silence or a lost connection marks the manager gone; a plain refusal costs no long
      // wait, so later calls are still tried.
      if (name == DBUS_ERROR_NO_REPLY || name == DBUS_ERROR_TIMEOUT ||
          name == DBUS_ERROR_DISCONNECTED)
        gone = true;
      if (std::string(method) == "StopUnit" && name == "org.freedesktop.systemd1.NoSuchUnit")
        ok = true;
      else
        Log::warning(std::string("the systemd user manager refused ") + method + ": " + name +
                     (error.message ? std::string(" ") + error.message : ""));
    }
    dbus_error_free(&error);
    return ok;
  }
};

// The thread must start last: worker_ is the last member declared, so run finds the mutex, the
// condition and the command already built.
UserTimers::UserTimers(std::string busAddress, std::string unitFolder, std::string batchFile,
                       std::vector<std::string> command)
    : busAddress_(std::move(busAddress)),
      unitFolder_(std::move(unitFolder)),
      batchFile_(std::move(batchFile)),
      command_(std::move(command)),
      worker_([this] { run(); }) {}

// Lets the worker finish before the members go away. A batch still waiting is applied first,
// because run leaves only when nothing is wanted.
UserTimers::~UserTimers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

// Replaces a batch the worker has not taken yet, so of three quick calls the middle one may never
// reach the manager. An empty batch is a request too: it clears the reminders.
void UserTimers::keep(const std::vector<KeptReminder>& batch) {
  {
    std::lock_guard lock(mutex_);
    wanted_ = batch;
    keeping_ = false;  // until this one is
  }
  changed_.notify_all();
}

void UserTimers::waitIdle() {
  std::unique_lock lock(mutex_);
  // Both are tested because wanted_ is already empty while the worker is still applying the batch
  // it took.
  changed_.wait(lock, [this] { return !wanted_ && !busy_; });
}

void UserTimers::run() {
  Bus bus;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || wanted_; });
    if (!wanted_) return;
    const std::vector<KeptReminder> batch = std::move(*wanted_);
    wanted_.reset();
    busy_ = true;
    // The bus calls may take seconds, so they run without the lock and keep does not wait for
    // them.
    lock.unlock();
    const bool kept = apply(bus, batch) && !batch.empty();
    lock.lock();
    if (!wanted_) keeping_ = kept;  // a newer batch is not kept yet
    busy_ = false;
    changed_.notify_all();
  }
}

bool UserTimers::apply(Bus& bus, const std::vector<KeptReminder>& batch) {
  if (!bus.open(busAddress_) || !bus.managerPresent()) {
    if (!toldAbsent_) Log::info("no systemd user manager: reminders come only while the game runs");
    toldAbsent_ = true;
    return false;
  }
  bus.gone = false;  // each batch may wait for one call that is never answered
  bool removed = false;
  bool ok = removeUnits(bus, removed);
  if (batch.empty()) {
    std::error_code ignored;
    fs::remove(batchFile_, ignored);
    // The reload is asked for before ok is looked at, so the manager hears of removed units even
    // when stopping one failed.
    return (!removed || bus.call("Reload", {})) && ok;
  }
  // A unit that would not stop ends the attempt before its number is used again. The texts are on
  // disk before any timer that points at them is started.
  if (!ok || !ReminderBatch::write(batchFile_, batch) || !writeUnits(batch)) return false;
  if (!bus.call("Reload", {})) return false;
  for (size_t i = 0; i < batch.size() && ok; ++i)
    ok = bus.call("StartUnit", {timerName(i), "replace"});
  return ok;
}

// Stops and removes every reminder unit there is, this run's or an earlier one's.
bool UserTimers::removeUnits(Bus& bus, bool& removed) {
  const std::string prefix = "nimbrel-reminder-", suffix = ".timer";
  std::error_code ec;
  std::vector<size_t> numbers;
  // The numbers are gathered first and the files removed afterwards, so the folder does not change
  // while it is walked. A missing folder gives an error code and no numbers.
  for (const auto& f : fs::directory_iterator(unitFolder_, ec)) {
    const std::string name = f.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
    const std::string number =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most nine digits keep stoul from overflowing, as 999999999 fits even in 32 bits.
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    numbers.push_back(std::stoul(number));
  }
  std::sort(numbers.begin(), numbers.end());
  removed = !numbers.empty();
  bool ok = true;
  for (size_t n : numbers) {
    const std::string name = "nimbrel-reminder-" + std::to_string(n);
    // The call stands before ok, so one failure does not keep the other units from being tried.
    ok = bus.call("StopUnit", {name + ".timer", "replace"}) && ok;
    std::error_code ignored;
    fs::remove(fs::path(unitFolder_) / "timers.target.wants" / (name + ".timer"), ignored);
    fs::remove(fs::path(unitFolder_) / (name + ".timer"), ignored);
    fs::remove(fs::path(unitFolder_) / (name + ".service"), ignored);
  }
  return ok;
}

// Puts the quoted command words and the reminder's index into ExecStart: the words /opt/game and
// --remind give "/opt/game" "--remind" 2 for index 2. All words are quoted before the first file
// is written, so a refused word leaves no half-made set.
bool UserTimers::writeUnits(const std::vector<KeptReminder>& batch) {
  std::string exec;
  for (const std::string& word : command_) {
    const std::optional<std::string> quoted = execWord(word);
    if (!quoted) {
      Log::warning("the reminders cannot be left to systemd: '" + word +
                   "' cannot be put in a unit file");
      return false;
    }
    exec += *quoted + " ";
  }
  const fs::path folder(unitFolder_);
  std::error_code ec;
  fs::create_directories(folder / "timers.target.wants", ec);
  for (size_t i = 0; i < batch.size(); ++i) {
    const std::string number = std::to_string(i + 1) + " of " + std::to_string(batch.size());
    const std::string timer =
        "[Unit]\nDescription=Nimbrel reminder " + number +
        "\n\n[Timer]\nOnCalendar=" + calendarTime(batch[i].dueUtc) +
        "\nPersistent=true\nAccuracySec=1min\n\n[Install]\nWantedBy=timers.target\n";
    const std::string service = "[Unit]\nDescription=Nimbrel reminder " + number +
                                "\n\n[Service]\nType=oneshot\nExecStart=" + exec +
                                std::to_string(i) + "\n";
    const fs::path wants = folder / "timers.target.wants" / timerName(i);
    // Creating a link fails on a name that exists, so a leftover one goes first.
    fs::remove(wants, ec);
    if (!writeFile(folder / serviceName(i), service) || !writeFile(folder / timerName(i), timer)) {
      Log::warning("cannot write the reminder units in '" + unitFolder_ + "'");
      return false;
    }
    // Enabled as well as started: a timer only enabled comes back after a reboot.
    fs::create_symlink(fs::path("..") / timerName(i), wants, ec);
  }
  return true;
}

std::string UserTimers::managerBus() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  struct stat info {};
  const std::string folder = std::string(runtime) + "/systemd";
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
  return DbusReminderDisplay::sessionBusAddress();
}

std::string UserTimers::unitFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return (fs::path(config) / "systemd" / "user").string();
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return (fs::path(home) / ".config" / "systemd" / "user").string();
  return "";
}

std::string UserTimers::thisProgram() {
  std::error_code ec;
  // The kernel's link names the real file even when the game was started through PATH or by a
  // relative name.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "" : self.string();
}

std::string UserTimers::timerName(size_t index) {
  return "nimbrel-reminder-" + std::to_string(index) + ".timer";
}

std::string UserTimers::serviceName(size_t index) {
  return "nimbrel-reminder-" + std::to_string(index) + ".service";
}

std::optional<std::string> UserTimers::execWord(const std::string& argument) {
  if (!dbus_validate_utf8(argument.c_str(), nullptr)) return std::nullopt;
  std::string out = "\"";
  // The argument 5% of $x becomes "5%% of $$x". A NUL, where the UTF-8 check above stops reading,
  // is refused here as a control character.
  for (char c : argument) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    if (c == '"' || c == '\\') out += '\\';
    if (c == '%' || c == '$') out += c;  // "%%" and "$$" stand for the character itself
    out += c;
  }
  return out + "\"";
}

}  // namespace nimbrel::platform
