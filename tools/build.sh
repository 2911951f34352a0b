#!/usr/bin/env bash
# Configures and builds one flavour: "release" (g++, -O2, assertions on) or "asan" (clang,
# address and undefined-behaviour sanitizers, with the libFuzzer targets built over the same
# instrumented libraries, so that nothing is compiled twice for them). Targets named after the
# flavour are built alone. Usage: tools/build.sh release|asan [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
shift || true
case "$flavour" in
  release) options=(-DSCRYVA_SANITIZE=OFF) ;;
  asan)
    options=(-DSCRYVA_SANITIZE=ON -DSCRYVA_BUILD_FUZZ=ON -DSCRYVA_BUILD_BENCH=OFF
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
# The project's own builds treat warnings as errors, so that a new warning stops a change.
cmake -S "$root" -B "$root/build/$flavour" -G Ninja -DSCRYVA_WARNINGS_AS_ERRORS=ON "${options[@]}" \
  >/dev/null
# SCRYVA_JOBS caps the parallel compiles where several builds share one machine.
ninja -C "$root/build/$flavour" ${SCRYVA_JOBS:+-j "$SCRYVA_JOBS"} "$@"
