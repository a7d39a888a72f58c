#!/usr/bin/env bash
# The web build's tests: the seeded autoplay under node against the desktop build's, and the page
# in headless Chromium (a phone, a desktop, a browser without WebAssembly). Run by
# `bash tools/web.sh test`, which builds first.   usage: web/test.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
web=$(cd "${1:-build/web}" && pwd)
out=$(mktemp -d -t nimbrel-web-test-XXXXXX)
failed=0
fail() { echo "web test FAILED: $*"; failed=$((failed + 1)); }
pass() { echo "web test ok: $*"; }

# 1. The same game: a seeded autoplay gives the desktop build's summary (but for its real time).
native=build/release/nimbrel
if [ ! -x "$native" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release --target nimbrel >/dev/null
fi
for seed in 1 2; do
  args=(--headless --autoplay --battles 8 --seed "$seed")
  timeout 300 "$native" "${args[@]}" --data-dir "$(mktemp -d -p "$out")" 2>/dev/null |
    grep -v 'real time' >"$out/native-$seed" || true
  timeout 300 node "$web/nimbrel_node.js" "${args[@]}" --data-dir "$(mktemp -d -p "$out")" 2>/dev/null |
    grep -v 'real time' >"$out/web-$seed" || true
  if [ -s "$out/native-$seed" ] && cmp -s "$out/native-$seed" "$out/web-$seed"; then
    pass "seed $seed autoplay summary equals the desktop build's"
  else
    fail "seed $seed autoplay summary differs:"; diff "$out/native-$seed" "$out/web-$seed" || true
  fi
done

# 2. What a phone downloads, compressed as served, stays under 3 MB.
total=0
for f in "$web"/nimbrel.{html,js,wasm,data}; do
  if [ -f "$f.br" ]; then total=$((total + $(stat -c %s "$f.br"))); else total=$((total + $(gzip -9c "$f" | wc -c))); fi
done
if [ "$total" -lt 3000000 ]; then pass "download $total bytes compressed"; else fail "download $total bytes compressed, over 3 MB"; fi

# 3. The page in a browser. The driver needs a WebSocket client: node's own, or Debian's node-ws
# (bootstrap installs it). First the driver itself, against a browser that misbehaves: it must
# end within seconds whatever the browser does, and leave none of the browser's processes.
node_args=()
if node -e 'process.exit(typeof WebSocket === "undefined" ? 1 : 0)'; then :
elif node --experimental-websocket -e 'process.exit(typeof WebSocket === "undefined" ? 1 : 0)' 2>/dev/null; then
  node_args=(--experimental-websocket)
fi
node "${node_args[@]}" web/drive.mjs --check || { echo "web tests: the browser driver cannot run here"; exit 1; }
if timeout -k 5 120 node "${node_args[@]}" web/tests/drive_test.mjs >"$out/drive-test.log" 2>&1; then
  pass "the browser driver ends whatever the browser does"
else
  fail "the browser driver:"; cat "$out/drive-test.log"
fi
python3 web/serve.py 0 "$web" >"$out/server" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$out/server" ] && break; sleep 0.1; done
base=$(sed -n 's|/nimbrel.html$|/|p' "$out/server" | head -n 1)
[ -n "$base" ] || { echo "web test: the server did not start"; cat "$out/server"; exit 1; }

settings() { # db key: the key's value in a settings file copied out of the page
  python3 -c 'import sqlite3, sys; r = sqlite3.connect(sys.argv[1]).execute("select value from settings where key = ?", (sys.argv[2],)).fetchone(); print(r[0] if r else "")' "$1" "$2"
}
for plan in phone desktop unsupported; do
  # The plans end themselves at their own limit; the outer one is for a driver that would not.
  if BASE_URL=$base timeout -k 5 300 node "${node_args[@]}" web/drive.mjs "web/tests/$plan.json" "$out/$plan" \
    >"$out/$plan.log" 2>&1; then
    pass "$plan page"
  else
    fail "$plan page (log: $out/$plan/console.log)"; tail -n 30 "$out/$plan.log"
  fi
done
if [ -f "$out/phone/phone-after-play.db" ]; then
  energy=$(settings "$out/phone/phone-after-play.db" Energy)
  [ "$energy" = 98 ] && pass "a tap on PLAY paid 2 energy" || fail "a tap on PLAY: energy $energy, not 98"
fi
if [ -f "$out/phone/phone-hidden.db" ]; then
  # The absence point is written as the tab hides, seconds after the one written at the start.
  before=$(settings "$out/phone/phone-after-play.db" LastSessionTime)
  after=$(settings "$out/phone/phone-hidden.db" LastSessionTime)
  [[ -n "$after" && "$after" > "$before" ]] &&
    pass "a hidden tab saved the absence point" || fail "a hidden tab saved no absence point ($before, then $after)"
fi
if [ -f "$out/phone/phone-orb-left.png" ]; then
  python3 web/shot_checks.py orb "$out/phone" &&
    pass "a held finger drags the orb" || fail "the orb did not follow a held finger"
fi
if [ -f "$out/phone/phone-paused-2.png" ]; then
  python3 web/shot_checks.py paused "$out/phone" &&
    pass "a hidden tab paused the battle" || fail "the battle ran on after the tab was hidden"
fi
if [ -f "$out/desktop/before-reload.db" ] && [ -f "$out/desktop/after-reload.db" ]; then
  for key in Money GameLevel Energy; do
    a=$(settings "$out/desktop/before-reload.db" "$key")
    b=$(settings "$out/desktop/after-reload.db" "$key")
    [ -n "$a" ] && [ "$a" = "$b" ] && pass "$key $a kept across a reload" || fail "$key $a became $b after a reload"
  done
fi
# Saves across tabs, a killed browser and failing storage; the installed, offline, phone page.
if timeout -k 5 900 node "${node_args[@]}" web/tests/run.mjs "$web" "$out/browser" >"$out/browser.log" 2>&1; then
  grep '^web test ok' "$out/browser.log"
else
  grep '^web test' "$out/browser.log"; tail -n 5 "$out/browser.log"
  fail "browser tests (logs: $out/browser)"
fi
python3 - "$out" <<'PY'
import json, sys
for plan in ("phone", "desktop"):
    try:
        r = json.load(open(f"{sys.argv[1]}/{plan}/results.json"))
        print(f"web: {plan} first frame {r['firstFrame']['afterNavigateMs']} ms after navigation")
    except (OSError, KeyError, TypeError, ValueError):
        pass
PY
echo "web: screenshots and logs in $out"
[ "$failed" -eq 0 ] || { echo "web tests: $failed failed"; exit 1; }
echo "web tests: all passed"
