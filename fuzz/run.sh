#!/usr/bin/env bash
# Fuzzes every target at once for SECONDS (default 60), each from its kept corpus, with the
# fuzzers of a clang build configured with -DNIMBREL_FUZZ=ON in BUILD_DIR:
#   bash fuzz/run.sh BUILD_DIR [SECONDS]
# Before fuzzing, each target runs its kept corpus once and the slowest unit sets the time limit
# of a unit, so that a unit slowed down by a loaded machine is not taken for a hang. A finding is
# printed whole (its kind, the input in base64, the sanitizer's report, whether it fails again
# when run alone), so a CI log is enough to reproduce it. See fuzz/README.md.
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
cd "$(dirname "$0")/.."
targets=(${NIMBREL_FUZZ_TARGETS:-money_level absence_point command_line settings_store content_pack})
# A unit may take this many times the slowest kept unit, and never less than min_timeout s.
slack=20
min_timeout=30

corpus_dirs() {
  echo "fuzz/corpus/$1"
  if [ -d "$build/fuzz/corpus/$1" ]; then echo "$build/fuzz/corpus/$1"; fi
}

# The slowest time in ms of one kept unit: the fuzzer runs the files given to it one by one
# and says how long each took.
slowest_unit_ms() {
  local bin=$1 target=$2 files
  mapfile -t files < <(find $(corpus_dirs "$target") -maxdepth 1 -type f ! -name '.*' | sort)
  { "$bin" -timeout=600 "${files[@]}" 2>&1 || true; } |
    sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' | sort -n | tail -1
}

# What libFuzzer calls the artifact it saved: crash, leak, timeout, oom or slow-unit.
kind_of() {
  local name
  name=$(basename "$1")
  case "$name" in
    crash-*) echo "crash" ;;
    leak-*) echo "leak" ;;
    timeout-*) echo "timeout" ;;
    oom-*) echo "out of memory" ;;
    slow-unit-*) echo "slow unit" ;;
    *) echo "unknown ($name)" ;;
  esac
}

# Everything a reader of the CI log needs about one finding.
report_finding() {
  local target=$1 bin=$2 input=$3 log=$4 timeout=$5 started ms rc=0
  echo "fuzz $target: FINDING: $(kind_of "$input"), input of $(stat -c %s "$input") bytes"
  echo "  input (base64):"
  base64 -w 76 "$input" | sed 's/^/    /'
  echo "  report:"
  # From the first error line of the sanitizer or libFuzzer on, at most 60 lines.
  sed -n '/ERROR\|runtime error\|expectation failed\|Slow unit/,$p' "$log" | head -60 |
    sed 's/^/    /'
  started=$(date +%s%N)
  # Alone, on a machine no busier than the one it was found on, with twice the time.
  "$bin" -timeout=$((timeout * 2)) "$input" >"$input.alone.log" 2>&1 || rc=$?
  ms=$((($(date +%s%N) - started) / 1000000))
  if [ "$rc" -eq 0 ]; then
    echo "  run alone: no finding, $ms ms (a unit slowed down by the load, or it depends on state)"
  else
    echo "  run alone: fails again (exit $rc, $ms ms)"
  fi
  echo "  to reproduce: save the base64 lines as input.b64; base64 -d input.b64 >input; $bin input"
  echo "  once fixed, keep it: fuzz/corpus/$target/<what it is>.bin (see fuzz/README.md)"
}

# Measured one target after the other, before any fuzzing loads the machine.
declare -A timeouts
for target in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$target"
  ms=$(slowest_unit_ms "$bin" "$target")
  if [ -z "$ms" ]; then
    echo "fuzz $target: $bin ran none of its kept units" >&2
    exit 1
  fi
  timeout=$(((ms * slack + 999) / 1000))
  [ "$timeout" -lt "$min_timeout" ] && timeout=$min_timeout
  timeouts[$target]=$timeout
  echo "fuzz $target: slowest kept unit ${ms} ms, a unit may take ${timeout} s"
done

out=$(mktemp -d -t nimbrel-fuzz-XXXXXX)
pids=()
for target in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$target"
  timeout=${timeouts[$target]}
  mkdir -p "$out/$target/grown" "$out/$target/findings"
  mapfile -t seeds < <(corpus_dirs "$target")
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$bin" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$out/$target/findings/" "$out/$target/grown" "${seeds[@]}" \
    >"$out/$target/log" 2>&1 &
  pids+=("$!:$target")
done

failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  target=${entry#*:}
  bin="$build/fuzz/fuzz_$target"
  rc=0
  wait "$pid" || rc=$?
  # A slow unit is a warning: it names its input but fails nothing.
  mapfile -t slow < <(find "$out/$target/findings" -type f -name 'slow-unit-*' | sort)
  for input in "${slow[@]}"; do
    echo "fuzz $target: warning: $(grep -m1 '^Slowest unit' "$out/$target/log")" \
      "(a unit may take ${timeouts[$target]} s); input (base64):"
    base64 -w 76 "$input" | sed 's/^/    /'
    rm "$input"
  done
  mapfile -t findings < <(find "$out/$target/findings" -type f ! -name '*.alone.log' | sort)
  if [ "$rc" -eq 0 ] && [ "${#findings[@]}" -eq 0 ]; then
    echo "fuzz $target: $(grep -E '^Done' "$out/$target/log"), no finding"
    continue
  fi
  failed=1
  for input in "${findings[@]}"; do
    report_finding "$target" "$bin" "$input" "$out/$target/log" "${timeouts[$target]}"
  done
  if [ "${#findings[@]}" -eq 0 ]; then
    echo "fuzz $target: FAILED (exit $rc) with no input saved; the end of its log:"
    tail -40 "$out/$target/log" | sed 's/^/    /'
  fi
done
if [ "$failed" -eq 0 ]; then
  rm -rf "$out"
else
  echo "fuzz: the logs and inputs stay in $out"
fi
exit "$failed"
