#include "platform/backend/page_events.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <utility>

namespace nimbrel::platform::web {

namespace {

std::function<void(bool)>& watcher() {
  static std::function<void(bool)> w;
  return w;
}

}  // namespace

void watchPage(std::function<void(bool playable)> onChange) {
  watcher() = std::move(onChange);
}

}  // namespace nimbrel::platform::web

// Called by the page, synchronously from its own event, so that what the game saves is written
// before the page's handler returns.
extern "C" EMSCRIPTEN_KEEPALIVE void nimbrel_page_playable(int playable) {
  if (auto& w = nimbrel::platform::web::watcher()) w(playable != 0);
}

#endif  // __EMSCRIPTEN__
