#!/usr/bin/env python3
"""Checks a second start under SDL's dummy video driver: while one orvex-scryva runs, another
started with a relative path hands the file over and exits 0, and the running one opens it
(its recent-files setting then names the file's absolute path); a path with a double quote
cannot be handed over, which the second start says before it exits 1. The running one ends
at SIGTERM with 0.

Usage: tools/check_desktop_hand_over.py --program PATH
Exits 0 when every case holds, 1 otherwise.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_desktop_start import PDF  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    failures = []

    def expect(name, condition, detail=""):
        print("%s: %s" % ("ok" if condition else "FAILED", name))
        if not condition:
            failures.append(name)
            if detail:
                print("  " + detail.strip().replace("\n", "\n  "))

    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "handed over.pdf")
        with open(pdf, "wb") as handle:
            handle.write(PDF)
        quoted = os.path.join(folder, 'a "quoted" name.pdf')
        with open(quoted, "wb") as handle:
            handle.write(PDF)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=folder,
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   ORVEX_SCRYVA_INSTANCE="check-hand-over-%d" % os.getpid())
        registry = os.path.join(folder, "config", "orvex-scryva", "registry")
        first = subprocess.Popen([program], env=env, cwd=folder,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            time.sleep(1.5)  # until its main window exists and it listens
            second = subprocess.run([program, os.path.basename(pdf)], env=env,
                                    cwd=folder, capture_output=True, text=True, timeout=60)
            expect("a second start with a relative path exits 0", second.returncode == 0,
                   second.stderr)
            shown = False
            for _ in range(50):
                if os.path.exists(registry) and pdf in open(registry, encoding="utf-8").read():
                    shown = True
                    break
                time.sleep(0.1)
            expect("the running viewer opened %s" % pdf, shown)
            third = subprocess.run([program, quoted], env=env, cwd=folder,
                                   capture_output=True, text=True, timeout=60)
            expect("a path with a double quote is refused with exit 1",
                   third.returncode == 1 and "double quote" in third.stderr, third.stderr)
            expect("the running viewer is still there", first.poll() is None)
        finally:
            first.terminate()
            _, stderr = first.communicate(timeout=30)
        expect("the running viewer ends at SIGTERM with 0", first.returncode == 0, stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
