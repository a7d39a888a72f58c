#!/usr/bin/env bash
# Builds Nimbrel and starts the game in a window. Without a display it says so, plays a short
# session with the built-in player instead and saves a few screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target nimbrel
game=build/release/nimbrel

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

echo "No display found: playing a short session headless instead."
out=build/screens
mkdir -p "$out"
demo=$(mktemp -d)
"$game" --headless --data-dir "$demo" --frames 90 --screenshot "$out/hub.png"
"$game" --headless --data-dir "$demo" --autoplay --battles 2 --seed 7
"$game" --headless --data-dir "$demo" --frames 90 --screenshot "$out/hub-after.png"
echo "Screenshots: $out/hub.png $out/hub-after.png"
echo "To play in a window, run this again where a display is available."
