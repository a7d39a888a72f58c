#!/usr/bin/env bash
# The web version of Nimbrel. Installs what it needs on a fresh Debian machine, builds the
# libraries once into a cache folder, then the game into build/web/.
#   bash tools/web.sh [PORT]    builds and serves it on http://127.0.0.1:PORT/nimbrel.html (8765)
#   bash tools/web.sh test      builds it and runs the browser tests
#   bash tools/web.sh build     only builds it
# NIMBREL_WEB_DEPS names the libraries' cache folder (default build/web-deps).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh web

deps=${NIMBREL_WEB_DEPS:-build/web-deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
# The libraries are rebuilt only when the script that builds them changes.
stamp="$deps/prefix/.built-$(sha256sum web/build-deps.sh | cut -c1-16)"
if [ ! -f "$stamp" ]; then
  echo "web: building the libraries into $deps (a few minutes, once)"
  JOBS=$(nproc) bash web/build-deps.sh "$deps"
  touch "$stamp"
fi

export NODE_PATH=/usr/share/nodejs  # Debian's emcc takes its acorn module from there
export EM_FROZEN_CACHE=1            # use emscripten's packaged system libraries, never rebuild them
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DNIMBREL_WEB_PREFIX="$deps/prefix" >/dev/null
cmake --build build/web -j "$(nproc)"

for f in build/web/nimbrel.{html,js,wasm,data}; do
  printf 'web: %-24s %9d bytes, %9d gzip, %9s Brotli\n' "$f" "$(stat -c %s "$f")" "$(stat -c %s "$f.gz")" \
    "$(stat -c %s "$f.br" 2>/dev/null || echo -)"
done

case "${1:-serve}" in
  build) ;;
  test) bash web/test.sh build/web ;;
  *)
    echo "web: open the address below; Ctrl-C stops the server"
    exec python3 web/serve.py "${1:-8765}" build/web
    ;;
esac
