#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a player or a distribution gets: the
# game runs from there, the menu entry and the AppStream metainfo validate, the manual page
# renders cleanly and every icon size is there and is the icon the game's art code paints.
#   bash tools/install_check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_check.sh BUILD_DIR}
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "install check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"
game=$prefix/bin/nimbrel
[ -x "$game" ] || fail "no bin/nimbrel installed"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if "$game" --help | grep -q -- '--version'; then
  "$game" --version | grep -qF "$version" || fail "--version does not say $version"
else
  "$game" --help >/dev/null || fail "the installed game does not run"
fi
SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$tmp/cache \
  "$game" --headless --data-dir "$tmp/data" --frames 30 2>"$tmp/run.log" ||
  fail "the installed game did not play 30 frames: $(cat "$tmp/run.log")"

desktop-file-validate "$prefix/share/applications/nimbrel.desktop"
appstreamcli validate --no-net --pedantic "$prefix"/share/metainfo/*.metainfo.xml >"$tmp/as.log" ||
  fail "appstreamcli: $(cat "$tmp/as.log")"
if command -v man >/dev/null; then
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man6/nimbrel.6" 2>"$tmp/man.log" >/dev/null
  [ ! -s "$tmp/man.log" ] || fail "the manual page: $(cat "$tmp/man.log")"
fi

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*2^24+$2*2^16+$3*2^8+$4 "x" $5*2^24+$6*2^16+$7*2^8+$8 }'; }
"$build/nimbrel_icons" "$tmp/painted"
for px in 16 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${px}x${px}/apps/nimbrel.png
  [ -f "$icon" ] || fail "no ${px}x${px} icon"
  [ "$(png_size "$icon")" = "${px}x${px}" ] || fail "the ${px}x${px} icon is $(png_size "$icon")"
  cmp -s "$icon" "$tmp/painted/${px}x${px}/apps/nimbrel.png" ||
    fail "the ${px}x${px} icon is not the one the game paints"
done
echo "install check: $(sed -n 's/^-- Installing: //p' "$tmp/install.log" | wc -l) files installed, all checks passed"
