#!/usr/bin/env bash
# Configures and builds one flavour: "release" (-O2, assertions on) or "asan" (address and
# undefined-behaviour sanitizers), all of it or the ninja targets named after the flavour.
# Usage: tools/build.sh release|asan [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
shift || true
case "$flavour" in
  release) options=(-DSCRYVA_SANITIZE=OFF) ;;
  asan) options=(-DSCRYVA_SANITIZE=ON -DSCRYVA_BUILD_BENCH=OFF) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$flavour" -G Ninja "${options[@]}" >/dev/null
# SCRYVA_JOBS caps the parallel compiles where several builds share one machine.
ninja -C "$root/build/$flavour" ${SCRYVA_JOBS:+-j "$SCRYVA_JOBS"} "$@"
