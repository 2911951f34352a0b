#!/usr/bin/env python3
"""What the desktop window shows of a page that takes seconds to draw, under a virtual X
server (Xvfb): after a zoom, a page turn onto the page and a rotation, the time from the key
to the window's first change, how many times it changed, the longest wait between two
changes and the time until the page was whole (slow_render_frames.py reads the window every
~70 ms). The frames go to OUT (kept for a look).

The page has as many lines as scryva-tool draws in a few seconds here.

Usage: bench/slow_page_frames_bench.py [--program PATH] [--tool SCRYVA_TOOL] [--out OUT]
"""

import argparse
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import slow_render_frames  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/app/orvex-scryva"))
    parser.add_argument("--tool", default=os.path.join(ROOT, "build/release/tools/scryva-tool"))
    parser.add_argument("--out", default=None)
    options = parser.parse_args()
    missing = [tool for tool in ("Xvfb", "xdotool", "openbox") if not shutil.which(tool)]
    if missing:
        print("not installed: %s (tools/install-deps.sh installs them)" % ", ".join(missing))
        return 1
    out = options.out or tempfile.mkdtemp(prefix="scryva-slow-page-")
    os.makedirs(out, exist_ok=True)
    # The figures are what counts here: the check's verdicts are only noted.
    slow_render_frames.check_slow_page(
        options.program, options.tool, out,
        lambda name, holds, detail="": None if holds else print("(outside the check: %s)" % name))
    print("frames in %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
