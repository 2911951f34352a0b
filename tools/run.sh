#!/usr/bin/env bash
# Installs what is missing, builds the optimised flavour and runs the program's main job.
# Until the viewer exists that is scryva-tool: with arguments, the command they name
# (tools/run.sh info FILE); without, info and check on a sample file of the corpus, or the
# runtime demonstration when the corpus is not there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" release >/dev/null
tool="$root/build/release/tools/scryva-tool"
if (($#)); then
  exec "$tool" "$@"
fi
sample="$root/../shared/corpus/pdfjs/tracemonkey.pdf"
if [ -f "$sample" ]; then
  "$tool" info "$sample"
  exec "$tool" check "$sample"
fi
exec "$tool" demo
