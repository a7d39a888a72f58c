#pragma once

#include <functional>

namespace nimbrel::platform::web {

/// In a browser, the page (web/shell.html) tells the game when the player can no longer see or play
/// it: the tab hidden or closed, the phone turned sideways, the game handed to another tab.
/// `onChange` gets false then, and true when it can be played again. One watcher at a time; an
/// empty function stops watching.
void watchPage(std::function<void(bool playable)> onChange);

}  // namespace nimbrel::platform::web
