#!/usr/bin/env bash
# Builds the Debian package of Nimbrel from debian/ into build/package/ and checks it with
# lintian. Installs what it needs on a fresh Debian machine. Then, as root or with sudo:
#   apt install ./build/package/nimbrel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh package

version=$(dpkg-parsechangelog -S Version)
out=build/package
tree=$out/nimbrel-$version
rm -rf "$out" && mkdir -p "$tree"
# The source as it stands, changes not yet committed included, without build folders: the
# package is built in a copy, so the work tree gets none of its leftovers.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$tree"
else
  tar --exclude='./build*' -cf - . | tar -xf - -C "$tree"
fi

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b)
echo "package: $(ls "$out"/nimbrel_*.deb)"
# Errors fail the script; warnings and notes are shown.
lintian --info --display-info "$out"/nimbrel_"${version}"_*.changes
