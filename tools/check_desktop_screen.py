#!/usr/bin/env python3
"""Checks that the desktop window shows what the headless program shows: orvex-scryva under
SDL's dummy video driver and with --headless, both with --shot on the same small PDF at the
same screen size, exit 0 and write byte-identical PNGs. A second start while the first runs
is not part of this check (the dummy driver's program ends at its shot).

Usage: tools/check_desktop_screen.py --program PATH [--platform pocketpc|smartphone]
Exits 0 when both screens agree, 1 otherwise.
"""

import argparse
import os
import subprocess
import sys
import tempfile

PDF = (b"%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
       b"2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
       b"3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n"
       b"trailer\n<< /Root 1 0 R >>\n%%EOF\n")


def shot(program, pdf, out, platform, headless, home):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", XDG_CONFIG_HOME=home)
    args = [program, pdf, "--screen", "240x320", "--platform", platform, "--shot", out]
    if headless:
        args.append("--headless")
    run = subprocess.run(args, env=env, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        sys.exit("%s exited %d: %s" % (" ".join(args), run.returncode, run.stderr.strip()))
    with open(out, "rb") as handle:
        return handle.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--platform", default="pocketpc")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "page.pdf")
        with open(pdf, "wb") as handle:
            handle.write(PDF)
        desktop = shot(options.program, pdf, os.path.join(folder, "desktop.png"),
                       options.platform, False, folder)
        headless = shot(options.program, pdf, os.path.join(folder, "headless.png"),
                        options.platform, True, folder)
    if desktop != headless:
        print("the desktop screen differs from the headless one")
        return 1
    print("desktop and headless screens agree (%d bytes)" % len(desktop))
    return 0


if __name__ == "__main__":
    sys.exit(main())
