#!/usr/bin/env bash
# Installs what is missing, builds the optimised flavour and runs the program's main job.
# Until the engine opens files this is the runtime demonstration of scryva-tool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" release >/dev/null
"$root/build/release/tools/scryva-tool" demo "$@"
