#include "platform/backend/main_loop.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace nimbrel::platform {

namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<void()> finish;
};

#ifdef __EMSCRIPTEN__
void browserFrame(void* p) {
  auto* loop = static_cast<Loop*>(p);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  loop->finish();
  delete loop;
}
#endif

}  // namespace

void runMainLoop(std::function<bool()> frame, std::function<void()> finish) {
  auto loop = std::make_unique<Loop>(Loop{std::move(frame), std::move(finish)});
#ifdef __EMSCRIPTEN__
  // One frame per animation frame of the page, after main has returned (the runtime stays).
  emscripten_set_main_loop_arg(browserFrame, loop.release(), 0, 0);
#else
  while (loop->frame()) {
  }
  loop->finish();
#endif
}

}  // namespace nimbrel::platform
