/*
 * Sends a reminder as a Notify call over a private D-Bus connection and waits for the reply.
 * show() goes to Impl::notify(), which first has connect() reuse the open connection or make a new
 * one, then builds the message with notifyCall(). A failure at any of these steps ends in false,
 * so the caller can fall back, and the next reminder makes a fresh attempt. Nothing here locks, so
 * calls must not overlap.
 */
#include "platform/services/dbus_reminder_display.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "platform/base/log.h"

namespace nimbrel::platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// A service that takes longer counts as absent. The game never waits for it: its reminders go
// out from a worker thread, and the reminder mode has no frames to lose.
constexpr int kReplyTimeoutMs = 2000;
// The name of the game's icon in the icon theme and of its menu entry: the desktop shows the
// reminder as the game's, and a click on it starts the game through the entry.
constexpr const char* kAppName = "nimbrel";

// libdbus aborts on strings that are not UTF-8.
std::string validUtf8(const std::string& text) {
  if (dbus_validate_utf8(text.c_str(), nullptr)) return text;
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return out;
}

// Frees the strings libdbus puts into a DBusError on every way out of a scope. Copying is barred
// because two copies would free the same strings.
struct Error {
  DBusError e;
  Error() { dbus_error_init(&e); }
  ~Error() { dbus_error_free(&e); }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  bool set() const { return dbus_error_is_set(&e); }
  std::string text() const { return set() ? std::string(e.name) + ": " + e.message : ""; }
};

// Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout).
DBusMessage* notifyCall(const std::string& title, const std::string& message) {
  DBusMessage* m = dbus_message_new_method_call(kService, kPath, kService, "Notify");
  if (!m) return nullptr;
  // These strings must live until the appends below are done, since summaryText and bodyText point
  // into them.
  const std::string summary = validUtf8(title);
  const std::string body = validUtf8(message);
  const char* app = "Nimbrel";
  const char* icon = kAppName;
  const char* entryKey = "desktop-entry";
  const char* entry = kAppName;
  const char* summaryText = summary.c_str();
  const char* bodyText = body.c_str();
  dbus_uint32_t replaces = 0;
  dbus_int32_t expire = -1;
  DBusMessageIter args, actions, hints, hint, value;
  dbus_message_iter_init_append(m, &args);
  // The appends follow the argument order of Notify, and nested containers close innermost first:
  // value, hint, then hints. The chain stops at the first failure, such as lack of memory, and the
  // unfinished message is released below instead of being sent.
  bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summaryText) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &bodyText) &&
            dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
            dbus_message_iter_close_container(&args, &actions) &&
            dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
            dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &hint) &&
            dbus_message_iter_append_basic(&hint, DBUS_TYPE_STRING, &entryKey) &&
            dbus_message_iter_open_container(&hint, DBUS_TYPE_VARIANT, "s", &value) &&
            dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &entry) &&
            dbus_message_iter_close_container(&hint, &value) &&
            dbus_message_iter_close_container(&hints, &hint) &&
            dbus_message_iter_close_container(&args, &hints) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
  if (ok) return m;
  dbus_message_unref(m);
  return nullptr;
}

}  // namespace

struct DbusReminderDisplay::Impl {
  std::string address;
  DBusConnection* connection = nullptr;

  ~Impl() { disconnect(); }

  void disconnect() {
    if (!connection) return;
    // A private connection has to be closed before its last reference is dropped.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    connection = nullptr;
  }

  bool connect() {
    if (connection && dbus_connection_get_is_connected(connection)) return true;
    disconnect();
    if (address.empty()) return false;
    Error error;
    connection = dbus_connection_open_private(address.c_str(), &error.e);
    if (connection) {
      // With this flag on, libdbus would end the whole process when the bus goes away.
      dbus_connection_set_exit_on_disconnect(connection, FALSE);
      // The bus accepts other messages only after this registration. If it fails, the open
      // connection is closed below, so no half-ready one is kept.
      if (dbus_bus_register(connection, &error.e)) return true;
    }
    Log::debug("no session bus at " + address + ": " + error.text());
    disconnect();
    return false;
  }

  bool notify(const std::string& title, const std::string& message) {
    if (!connect()) return false;
    DBusMessage* call = notifyCall(title, message);
    if (!call) return false;
    Error error;
    // Null covers a timeout as well as an error reply. Any other reply counts as shown; its
    // content is not read.
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, call, kReplyTimeoutMs, &error.e);
    dbus_message_unref(call);
    if (!reply) {
      Log::debug("no desktop notification service: " + error.text());
      return false;
    }
    dbus_message_unref(reply);
    return true;
  }
};

DbusReminderDisplay::DbusReminderDisplay(std::string address) : impl_(std::make_unique<Impl>()) {
  impl_->address = std::move(address);
}

DbusReminderDisplay::~DbusReminderDisplay() = default;

bool DbusReminderDisplay::show(const std::string& title, const std::string& message) {
  return impl_->notify(title, message);
}

void DbusReminderDisplay::askPermission() {}

std::string DbusReminderDisplay::sessionBusAddress() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  // The path counts only if a socket is there: with XDG_RUNTIME_DIR=/run/u, a socket at /run/u/bus
  // gives "unix:path=/run/u/bus"; a plain file or nothing gives an empty address, on which
  // connect() gives up at once.
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
  return "unix:path=" + socket;
}

}  // namespace nimbrel::platform
