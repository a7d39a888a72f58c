#!/usr/bin/env bash
# Fails unless the manual page has an item for every option `nimbrel --help` names, and names no
# option the program does not have: bash dist/check-man-page.sh NIMBREL MAN_PAGE
set -euo pipefail
game=${1:?usage: check-man-page.sh NIMBREL MAN_PAGE}
page=${2:?usage: check-man-page.sh NIMBREL MAN_PAGE}

options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
help=$("$game" --help | options)
# The options of the page are those on the first line of each item (after .TP), troff's \- read
# as a hyphen.
items=$(awk 'item { print; item = 0 } /^\.TP/ { item = 1 }' "$page" | sed 's/\\-/-/g' | options)
[ -n "$help" ] || { echo "nimbrel --help names no option" >&2; exit 1; }

missing=$(comm -23 <(echo "$help") <(echo "$items"))
extra=$(comm -13 <(echo "$help") <(echo "$items"))
[ -z "$missing" ] || echo "in --help but not in $page:" $missing >&2
[ -z "$extra" ] || echo "in $page but not in --help:" $extra >&2
[ -z "$missing$extra" ] && echo "the manual page lists the $(echo "$help" | wc -l) options of --help"
