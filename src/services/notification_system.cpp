/*
 * Turns one fixed table of texts into a batch of reminders for the platform's notification
 * service. The delays depend on the place in the batch alone, while the texts come from shuffled
 * slot numbers, so only the order of the texts is random. Without a service, nothing is scheduled
 * or cancelled.
 */
#include "services/notification_system.h"

#include <limits>

#include "platform/base/device_services.h"

namespace nimbrel {

const std::array<NotificationSystem::Notification, 6> NotificationSystem::notifications{{
    {"INVASION!", "Monsters destroy our world!"},
    {"Are you ready?", "It's time to save the galaxy!"},
    {"Get into battle!", "How far can you go?!"},
    {"Cash waiting!", "Come back and collect your gold!"},
    {"Monsters are here!", "Galaxy needs you!"},
    {"Your spaceship awaits!", "The countdown: 3... 2... 1..."},
}};

void NotificationSystem::send(int32_t count, int32_t freq) {
  auto* service = platform::scene().services().notifications;
  const int32_t records = int32_t(notifications.size());
  if (count > records) count = records;
  // The division tests freq * count for overflow before it is computed; count is already known to
  // be positive there.
  if (count <= 0 || freq <= 0 || freq > std::numeric_limits<int32_t>::max() / count) return;
  const int32_t total = freq * count;
  std::vector<int32_t> slots;
  for (int32_t i = 0; i < total; ++i) slots.push_back(i);
  shuffle(slots);
  int32_t extra = 0;
  for (int32_t i = 0; i < total; ++i) {
    int32_t slot = slots[size_t(i)];
    // 2^(i+1) outgrows int32 past i = 29; it is replaced long before that.
    int64_t hours = i + 1 < 31 ? (int64_t(1) << (i + 1)) : std::numeric_limits<int64_t>::max();
    // The first three delays are 2, 4 and 8 hours; from the fourth on they are 14, 20, 26 and so
    // on.
    if (hours > 8) {
      hours = int64_t(extra) * 6 + 14;
      ++extra;
    }
    // With count 6 and freq 2, slots 6 to 11 fold back to 0 to 5, so each text is used twice.
    int32_t index = slot < records ? slot : slot - count * (freq - 1);
    if (index < 0 || index >= records) continue;  // only reachable with freq above 2
    const Notification& n = notifications[size_t(index)];
    platform::LocalNotification ln;
    ln.id = platform::random().range(0, std::numeric_limits<int32_t>::max());
    ln.delayHours = int32_t(hours);
    ln.title = n.title;
    ln.message = n.message;
    ln.ticker = n.message;
    ln.smallIcon = "star";
    ln.smallIconColor = {0.611764f, 0.152941f, 0.690196f, 1.0f};
    ln.largeIcon = "notification_icon";
    if (service) service->schedule(ln);
  }
}

void NotificationSystem::cancelAll() {
  if (auto* service = platform::scene().services().notifications) service->cancelAll();
}

}  // namespace nimbrel
