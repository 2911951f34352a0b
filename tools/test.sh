#!/usr/bin/env bash
# Installs what is missing, builds both flavours and runs every test in each, then fuzzes every
# target for a few seconds. Usage: tools/test.sh [--quick]
#   --quick  the optimised flavour's unit tests alone, for quick runs while working.
# Every step uses all the cores it is given (nproc: `taskset -c 0,1 tools/test.sh` holds it to
# two); each flavour ends with its ten slowest tests and every step with its time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: tools/test.sh [--quick]" >&2; exit 2 ;;
esac
jobs=$(nproc)
started=$SECONDS

step() {  # step NAME: announces a step and the time so far
  echo "== $1 ($(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s so far) =="
}

slowest() {  # slowest FLAVOUR: the ten tests that took longest in the last run
  local costs="$root/build/$1/Testing/Temporary/CTestCostData.txt"
  [ -f "$costs" ] || return 0
  echo "-- ten slowest tests ($1), seconds --"
  awk 'NF == 3 { printf "%8.1f  %s\n", $3, $1 }' "$costs" | sort -rn | head -n 10
}

run_ctest() {  # run_ctest FLAVOUR [CTEST OPTIONS]: every test of a flavour, all cores busy
  local flavour=$1
  shift
  (cd "$root/build/$flavour" && ctest --output-on-failure -j "$jobs" "$@") || {
    slowest "$flavour"
    return 1
  }
  slowest "$flavour"
}

step install
"$root/tools/install-deps.sh"

step "build: release"
"$root/tools/build.sh" release
if ((quick)); then
  step "release: unit tests"
  run_ctest release -L unit
  step done
  exit 0
fi

step "release: every test"
run_ctest release
# Tasks switch stacks by hand: the memory checker must see every switch as clean. Death tests
# are left out: their child processes end by design.
step "valgrind: task tests"
valgrind -q --error-exitcode=1 "$root/build/release/tests/runtime_tests" \
  --gtest_brief=1 --gtest_filter='Task*:-*DeathTest*'
valgrind -q --error-exitcode=1 "$root/build/release/tests/platform_tests" \
  --gtest_brief=1 --gtest_filter='StackSwitch*:TaskStack*:-*DeathTest*'

step "build: asan"
"$root/tools/build.sh" asan
step "asan: every test (corpus sweeps on a sample)"
run_ctest asan

step "fuzz"
"$root/tools/fuzz.sh" 6
step done
