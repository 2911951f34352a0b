#!/usr/bin/env python3
"""Checks that the desktop window shows what the headless program shows: orvex-scryva under
SDL's dummy video driver and with --headless, both with --shot on the same small PDF at the
same screen size, exit 0 and write byte-identical PNGs, first as started and then after the
window was resized (the desktop window's resize goes through SDL's own size event).

Usage: tools/check_desktop_screen.py --program PATH [--platform pocketpc|smartphone]
Exits 0 when both screens agree, 1 otherwise.
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import small_pdf  # noqa: E402

# A file the program opens: a run with a shot ends with 1 when its file does not open.
PDF = small_pdf.assemble_pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                              b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"])


def shot(program, pdf, out, platform, headless, home, script=None):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", XDG_CONFIG_HOME=home)
    args = [program, pdf, "--screen", "240x320", "--platform", platform, "--shot", out]
    if headless:
        args.append("--headless")
    if script:
        args += ["--script", script]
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
        resize = os.path.join(folder, "resize.txt")
        with open(resize, "w") as handle:
            handle.write("wait 100\nresize 320 260\nwait 200\n")
        failed = False
        for name, script in (("as started", None), ("after a resize to 320x260", resize)):
            desktop = shot(options.program, pdf, os.path.join(folder, "desktop.png"),
                           options.platform, False, folder, script)
            headless = shot(options.program, pdf, os.path.join(folder, "headless.png"),
                            options.platform, True, folder, script)
            if desktop != headless:
                print("%s: the desktop screen differs from the headless one" % name)
                failed = True
            else:
                print("%s: desktop and headless screens agree (%d bytes)" % (name, len(desktop)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
