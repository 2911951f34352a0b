#!/usr/bin/env python3
"""Checks what a desktop installs: `cmake --install` of the build tree into a temporary prefix
puts the program, its help, the menu entry (valid for desktop-file-validate, when that is
installed, with its PDF association), the icons and the manual page in their places, and the
installed program finds its help there.

Usage: tools/check_desktop_install.py --build BUILD_DIR
Exits 0 when every case holds, 1 otherwise.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_desktop_start  # noqa: E402  (shares its help check and its reporting)

INSTALLED = ["bin/orvex-scryva", "share/orvex-scryva/help/OSNV0409.htm",
             "share/applications/orvex-scryva.desktop", "share/man/man1/orvex-scryva.1"] + [
    "share/icons/hicolor/%dx%d/apps/orvex-scryva.png" % (n, n) for n in (48, 64, 128, 256)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    options = parser.parse_args()
    expect = check_desktop_start.expect
    with tempfile.TemporaryDirectory() as folder:
        prefix = os.path.join(folder, "prefix")
        install = subprocess.run([options.cmake, "--install", options.build, "--prefix", prefix],
                                 capture_output=True, text=True, timeout=300)
        expect("cmake --install succeeds", install.returncode == 0, install.stderr)
        for path in INSTALLED:
            expect("installs %s" % path, os.path.isfile(os.path.join(prefix, path)))
        entry = os.path.join(prefix, "share/applications/orvex-scryva.desktop")
        if os.path.isfile(entry):
            text = open(entry, encoding="utf-8").read()
            expect("the menu entry opens PDF files", "Exec=orvex-scryva %f" in text and
                   "MimeType=application/pdf;" in text)
            validator = shutil.which("desktop-file-validate")
            if validator is None:
                print("skipped: desktop-file-validate is not installed (desktop-file-utils)")
            else:
                valid = subprocess.run([validator, entry], capture_output=True, text=True)
                expect("desktop-file-validate accepts the menu entry",
                       valid.returncode == 0 and not valid.stdout.strip(),
                       valid.stdout + valid.stderr)
        program = os.path.join(prefix, "bin", "orvex-scryva")
        if os.path.isfile(program):
            pdf = os.path.join(folder, "page.pdf")
            with open(pdf, "wb") as handle:
                handle.write(check_desktop_start.PDF)
            check_desktop_start.check_help(program, folder, pdf,
                                           os.path.join(prefix, "share", "orvex-scryva", "help"))
    return 1 if check_desktop_start.failures else 0


if __name__ == "__main__":
    sys.exit(main())
