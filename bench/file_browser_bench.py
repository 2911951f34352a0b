#!/usr/bin/python3
"""Opening a folder of 20,000 entries (2,000 PDF files, 17,980 other files, 20 folders) in the
file browser, headless: the CPU time to read, filter, sort and paint it, beside
`find DIR -maxdepth 1 | sort` on the same folder in the same run. The browser's time is the
program's run that opens the folder less the same run on an empty folder (the start-up), the
best of several runs each. Prints both times and their ratio.

Usage: bench/file_browser_bench.py [--program PATH] [--runs N]
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Enter opens the root: the folder is read, filtered, sorted, inserted and painted.
SCRIPT = "wait 3000\nkey return\nwait 100\n"


def child_cpu_seconds(command, timeout=300, shell=False, env=None):
    """User + system seconds of one run of `command`, its output thrown away."""
    before = os.times()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=timeout, shell=shell, env=env, check=False)
    after = os.times()
    return (after.children_user - before.children_user) + \
        (after.children_system - before.children_system)


def fill_folder(path):
    os.makedirs(path)
    for i in range(20000):
        if i < 20:
            os.mkdir(os.path.join(path, "folder%02d" % i))
        elif i % 10 == 0:
            open(os.path.join(path, "Document %05d.pdf" % i), "wb").close()
        else:
            open(os.path.join(path, "other %05d.dat" % i), "wb").close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/app/orvex-scryva"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit("no program at %s (build it with tools/build.sh release)" % args.program)
    with tempfile.TemporaryDirectory(prefix="scryva-browse-bench-") as work:
        big = os.path.join(work, "big")
        empty = os.path.join(work, "empty")
        fill_folder(big)
        os.makedirs(empty)
        script = os.path.join(work, "open.txt")
        with open(script, "w") as handle:
            handle.write(SCRIPT)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))

        def program(folder):
            return [args.program, "--headless", "--browse-root", folder, "--script", script]

        browse, start, listing = [], [], []
        for _ in range(args.runs):
            browse.append(child_cpu_seconds(program(big), env=env))
            start.append(child_cpu_seconds(program(empty), env=env))
            listing.append(child_cpu_seconds("find '%s' -maxdepth 1 | sort > /dev/null" % big,
                                             shell=True))
    fill = max(min(browse) - min(start), 1e-6)
    reference = max(min(listing), 1e-6)
    print("entries: 20000 (2000 PDF files, 20 folders)")
    print("browser read, sort and paint: %.1f ms CPU (run %.1f ms, start-up %.1f ms)"
          % (fill * 1000, min(browse) * 1000, min(start) * 1000))
    print("find -maxdepth 1 | sort: %.1f ms CPU" % (reference * 1000))
    print("ratio browser / find|sort: %.2f" % (fill / reference))


if __name__ == "__main__":
    main()
