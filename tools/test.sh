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
done
echo "== fuzz =="
"$root/tools/fuzz.sh" 10
