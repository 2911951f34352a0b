#!/usr/bin/env bash
# Installs what is missing, builds both flavours and runs every test in each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
jobs=$(nproc)
for flavour in release asan; do
  echo "== $flavour =="
  "$root/tools/build.sh" "$flavour"
  (cd "$root/build/$flavour" && ctest --output-on-failure -j "$jobs")
  if [ "$flavour" = release ]; then
    # Tasks switch stacks by hand: the memory checker must see every switch as clean. Death
    # tests are left out: their child processes end by design.
    echo "== valgrind: task tests =="
    valgrind -q --error-exitcode=1 "$root/build/release/tests/runtime_tests" \
      --gtest_brief=1 --gtest_filter='Task*:-*DeathTest*'
    valgrind -q --error-exitcode=1 "$root/build/release/tests/platform_tests" \
      --gtest_brief=1 --gtest_filter='StackSwitch*:TaskStack*:-*DeathTest*'
  fi
done
echo "== fuzz =="
"$root/tools/fuzz.sh" 10
