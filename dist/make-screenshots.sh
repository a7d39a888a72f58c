#!/usr/bin/env bash
# Takes the screenshots the AppStream metainfo shows, with the game's own --screenshot, from a
# fresh save: bash dist/make-screenshots.sh [BUILD_DIR] (default build/release). They are
# published at the addresses the metainfo names.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/release}/nimbrel
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$tmp/cache
"$game" --headless --data-dir "$tmp/hub" --frames 90 --screenshot dist/screenshots/hub.png
"$game" --headless --data-dir "$tmp/battle" --autoplay --seed 7 --frames 1000 \
  --screenshot dist/screenshots/battle.png >/dev/null
