#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it: orvex-scryva on the file and
# options given (tools/run.sh FILE [--platform smartphone] ...), or on a sample file of the
# corpus (or, when the corpus is not there, on a small PDF written here). With a display it
# opens a window; without one it runs headless, writes the screen to a PNG and says where.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" release orvex-scryva >/dev/null
program="$root/build/release/app/orvex-scryva"
if (($#)); then
  exec "$program" "$@"
fi
sample="$root/../shared/corpus/pdfjs/alphatrans.pdf"
if [ ! -f "$sample" ]; then
  # A page of filled, stroked, clipped and half-transparent shapes.
  sample="$root/build/release/sample.pdf"
  python3 - "$sample" <<'PY'
import sys
content = (b"1 0 0 RG 8 w 72 72 468 648 re S 0 0.4 0.8 rg 150 200 m 450 200 l 300 600 l f "
           b"q 100 400 300 200 re W n 1 0.8 0 rg 0 0 612 792 re f Q "
           b"/G0 gs 0 0.6 0.2 rg 200 150 200 400 re f")
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           b"/Resources << /ExtGState << /G0 << /ca 0.5 >> >> >> >>",
           b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
data, offsets = b"%PDF-1.4\n", []
for number, body in enumerate(objects, 1):
    offsets.append(len(data))
    data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(data)
data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
data += b"".join(b"%010d 00000 n \n" % o for o in offsets)
data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(data)
PY
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$sample"
fi
out="$root/build/release/sample-screen.png"
"$program" --headless --shot "$out" "$sample"
echo "no display: the screen of $(basename "$sample") is in $out"
