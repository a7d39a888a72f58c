#!/usr/bin/env bash
# Installs every Debian package the project needs. Does nothing when all are present.
# `bootstrap.sh web` also installs what the web build needs: emscripten, the tools that build
# its libraries from Debian's source packages (and turns those sources on), chromium, node and
# node-ws (the browser tests' WebSocket client where node has none of its own).
# `bootstrap.sh package` also installs what building and checking the Debian package needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  libbox2d-dev libsqlite3-dev libdbus-1-dev libcli11-dev fonts-dejavu-core
  dbus-daemon python3-dbus python3-gi
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev xvfb xauth
  strace
  desktop-file-utils appstream man-db
)

if [ "${1:-}" = package ]; then
  packages+=(debhelper dpkg-dev fakeroot lintian)
fi
if [ "${1:-}" = web ]; then
  packages+=(emscripten tcl dpkg-dev chromium python3 brotli node-ws fonttools)
  command -v node >/dev/null || packages+=(nodejs)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# The web build's libraries come from Debian's source packages: apt needs deb-src lines.
if [ "${1:-}" = web ] && ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "bootstrap: enabling Debian's source packages"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    "${sudo_cmd[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee -a /etc/apt/sources.list >/dev/null
  fi
  sources_added=1
fi

if [ ${#missing[@]} -eq 0 ] && [ -z "${sources_added:-}" ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
