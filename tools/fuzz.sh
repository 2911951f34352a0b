#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) into
# build/fuzz and runs each for a number of seconds (default 30). Seeds come from the shared
# corpus when it and qpdf are there. A finding stops the script with a nonzero status and
# leaves the crashing input in build/fuzz/findings/.
# Usage: tools/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSCRYVA_BUILD_FUZZ=ON \
  -DSCRYVA_BUILD_TESTS=OFF -DSCRYVA_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" ccitt_fax_fuzz jbig2_fuzz

mkdir -p "$build/seeds/ccitt_fax" "$build/seeds/jbig2" "$build/work/ccitt_fax" \
  "$build/work/jbig2" "$build/findings"
python3 "$root/tools/fuzz_seeds.py" "$build/seeds" || echo "no corpus seeds"

run() {
  local target=$1 max_len=$2
  echo "== $target: ${seconds}s"
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    "$build/work/$target" "$build/seeds/$target" 2>&1 | grep -E "^(stat::|#[0-9]+[[:space:]]+DONE|Done|==|SUMMARY)" || true
  if ls "$build/findings/$target-"* >/dev/null 2>&1; then
    echo "findings in $build/findings" >&2
    return 1
  fi
}
run ccitt_fax_fuzz 4096
run jbig2_fuzz 8192
