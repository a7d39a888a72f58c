#pragma once

#include <functional>

namespace nimbrel::platform {

/// Calls `frame` once per display frame until it returns false, then `finish` once. A desktop
/// loops here and returns after `finish`. A browser owns its loop: this returns at once and the
/// frames come afterwards, so whatever they use must be owned by the two functions (captured
/// by value or shared), never by the caller's stack.
void runMainLoop(std::function<bool()> frame, std::function<void()> finish);

}  // namespace nimbrel::platform
