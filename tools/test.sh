#!/usr/bin/env bash
# Builds Nimbrel and runs every test: once in a normal build, once more under the address and
# undefined-behaviour sanitizers. Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_SANITIZE=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

# Fuzzing: each target for a minute with clang's libFuzzer, starting from its kept corpus. What
# it grows stays in a temporary folder; any finding fails the script and leaves its input there.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNIMBREL_FUZZ=ON
cmake --build build/fuzz -j "$jobs" --target nimbrel_fuzz
fuzz_out=$(mktemp -d -t nimbrel-fuzz-XXXXXX)
pids=()
for target in money_level absence_point command_line settings_store; do
  mkdir -p "$fuzz_out/$target/grown" "$fuzz_out/$target/findings"
  seeds=(fuzz/corpus/$target)
  [ -d "build/fuzz/fuzz/corpus/$target" ] && seeds+=("build/fuzz/fuzz/corpus/$target")
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build/fuzz/fuzz/fuzz_$target" -max_total_time=60 -timeout=30 \
    -artifact_prefix="$fuzz_out/$target/findings/" "$fuzz_out/$target/grown" "${seeds[@]}" \
    >"$fuzz_out/$target/log" 2>&1 &
  pids+=("$!:$target")
done
failed=0
for entry in "${pids[@]}"; do
  if wait "${entry%%:*}"; then
    echo "fuzz ${entry#*:}: $(grep -E '^Done' "$fuzz_out/${entry#*:}/log")"
  else
    echo "fuzz ${entry#*:}: FINDING, see $fuzz_out/${entry#*:}/log and its findings/ folder"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && rm -rf "$fuzz_out"
exit "$failed"
