// A page has no session bus: reminders go to the browser's notifications, or to the log.
#include <emscripten.h>

#include "platform/services/dbus_reminder_display.h"
#include "platform/services/page_reminders.h"

namespace nimbrel::platform {

namespace {

// clang-format off
EM_JS(void, nimbrel_clear_reminders, (), {
  (globalThis.nimbrelReminderTimers || []).forEach(clearTimeout);
  globalThis.nimbrelReminderTimers = [];
});

// Only while the tab is hidden: a player looking at the game needs no reminder. One tag for all,
// so that reminders a sleeping machine held back show as the latest one only.
EM_JS(void, nimbrel_add_reminder, (double dueMs, const char* titleText, const char* messageText), {
  var title = UTF8ToString(titleText);
  var message = UTF8ToString(messageText);
  var timers = globalThis.nimbrelReminderTimers || (globalThis.nimbrelReminderTimers = []);
  timers.push(setTimeout(function() {
    if (!document.hidden || typeof Notification === "undefined") return;
    if (Notification.permission !== "granted") return;
    try {
      new Notification(title, {body: message, tag: "nimbrel-reminder", renotify: true});
    } catch (e) {
      console.log("reminder: " + title + " — " + message);
    }
  }, Math.max(0, dueMs - Date.now())));
});

// Asked once ever, and only while the browser has not been told either way.
EM_JS(void, nimbrel_ask_reminder_permission, (), {
  if (typeof Notification === "undefined" || Notification.permission !== "default") return;
  try {
    if (localStorage.getItem("nimbrel-reminders-asked")) return;
    localStorage.setItem("nimbrel-reminders-asked", "1");
  } catch (e) {
  }
  try {
    var asked = Notification.requestPermission();
    if (asked && asked.catch) asked.catch(function() {});
  } catch (e) {
  }
});
// clang-format on

}  // namespace

void PageReminders::keep(const std::vector<KeptReminder>& batch) {
  nimbrel_clear_reminders();
  for (const KeptReminder& r : batch)
    nimbrel_add_reminder(double(r.dueUtc) * 1000.0, r.title.c_str(), r.message.c_str());
}

struct DbusReminderDisplay::Impl {};

DbusReminderDisplay::DbusReminderDisplay(std::string) : impl_(std::make_unique<Impl>()) {}

DbusReminderDisplay::~DbusReminderDisplay() = default;

// The frames that would show a reminder stop while the tab is hidden: the page's timers show
// it. What comes due here goes to the log.
bool DbusReminderDisplay::show(const std::string&, const std::string&) {
  return false;
}

void DbusReminderDisplay::askPermission() {
  nimbrel_ask_reminder_permission();
}

std::string DbusReminderDisplay::sessionBusAddress() {
  return "";
}

}  // namespace nimbrel::platform
