#include "platform/services/desktop_notifications.h"

#include <algorithm>

#include "platform/base/log.h"

namespace nimbrel::platform {

DesktopNotifications::DesktopNotifications(const Clock& clock, ReminderDisplay* display,
                                           ReminderKeeper* keeper)
    : clock_(clock), display_(display), keeper_(keeper) {}

int32_t DesktopNotifications::schedule(const LocalNotification& n) {
  const double due = clock_.nowUtcSeconds() + double(n.delayHours) * 3600.0;
  // Reminders due at the same moment keep the order they were scheduled in.
  auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                             [](double d, const Pending& p) { return d < p.dueUtc; });
  pending_.insert(at, Pending{due, n.title, n.message});
  Log::debug("reminder in " + std::to_string(n.delayHours) + " h: " + n.title);
  changed_ = true;
  return n.id;
}

void DesktopNotifications::cancelAll() {
  pending_.clear();
  changed_ = true;
}

// The batch goes over whole, once the game's own work of the frame is done; at the latest when
// the game exits.
void DesktopNotifications::handOver() {
  if (!keeper_ || !changed_) return;
  changed_ = false;
  std::vector<KeptReminder> batch;
  for (const Pending& p : pending_) batch.push_back({int64_t(p.dueUtc), p.title, p.message});
  keeper_->keep(batch);
}

DesktopNotifications::~DesktopNotifications() {
  handOver();
}

void DesktopNotifications::pump() {
  handOver();
  if (pending_.empty()) return;
  const double now = clock_.nowUtcSeconds();
  size_t due = 0;
  while (due < pending_.size() && pending_[due].dueUtc <= now) ++due;
  if (due == 0) return;
  // The desktop shows these itself; showing them here as well would show each twice.
  const bool kept = keeper_ && keeper_->keeping();
  // Taken off the list before showing, so a display that calls back in cannot show one twice.
  std::vector<Pending> shown(pending_.begin(), pending_.begin() + std::ptrdiff_t(due));
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(due));
  if (!kept)
    for (const Pending& p : shown) show(p);
}

void DesktopNotifications::show(const Pending& p) {
  if (display_ && display_->show(p.title, p.message)) return;
  Log::info("reminder: " + p.title + " — " + p.message);
}

}  // namespace nimbrel::platform
