#!/usr/bin/env bash
# Builds Nimbrel and runs every test: once in a Release build, once more under the address and
# undefined-behaviour sanitizers, then fuzzes it. Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy

# The layout is clang-format's: a file it would change fails the run.
git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp' 'fuzz/*.h' |
  xargs -0 clang-format --dry-run --Werror

# The first build is the one a player makes (Release), with warnings as errors.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
# What `cmake --install` gives a player or a distribution, checked in a temporary prefix.
bash tools/install_check.sh build/release

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_SANITIZE=ON \
  -DNIMBREL_WERROR=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

# Fuzzing: each target for a minute with clang's libFuzzer, starting from its kept corpus. A
# finding fails the script and is printed whole in its log: kind, input (base64), report.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNIMBREL_FUZZ=ON -DNIMBREL_WERROR=ON
cmake --build build/fuzz -j "$jobs" --target nimbrel_fuzz
bash fuzz/run.sh build/fuzz 60

# The web version: built with emscripten (its libraries once, from Debian's source packages),
# then the same game under node and the page in headless Chromium.
bash tools/web.sh test
