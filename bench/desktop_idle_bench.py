#!/usr/bin/env python3
"""CPU time of the desktop window left idle with a document open, under a virtual X server
(Xvfb): orvex-scryva runs SECONDS (60) after its start settled, and the CPU it used in that
time (from /proc, start-up excluded) is printed beside one `scryva-tool render` of the same
page in the same run, with their ratio. An idle window should cost far less than one render.

Usage: bench/desktop_idle_bench.py [--program PATH] [--tool PATH] [--pdf FILE] [--seconds N]
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import xvfb_desktop  # noqa: E402  (a small PDF and a virtual X server)


def process_cpu(pid):
    """User and system CPU seconds of a running process."""
    with open("/proc/%d/stat" % pid) as handle:
        fields = handle.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/app/orvex-scryva"))
    parser.add_argument("--tool", default=os.path.join(ROOT, "build/release/tools/scryva-tool"))
    parser.add_argument("--pdf", default=None)
    parser.add_argument("--seconds", type=float, default=60)
    options = parser.parse_args()
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed (tools/install-deps.sh installs xvfb)")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        pdf = options.pdf
        if pdf is None:
            pdf = os.path.join(folder, "page.pdf")
            with open(pdf, "wb") as handle:
                handle.write(xvfb_desktop.tall_pdf(3))
        started = xvfb_desktop.start_server()
        if started is None:
            print("Xvfb did not start")
            return 1
        server, display = started
        env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder,
                   ORVEX_SCRYVA_INSTANCE="bench-idle-%d" % os.getpid())
        env.pop("SDL_VIDEODRIVER", None)
        try:
            viewer = subprocess.Popen([options.program, pdf, "--screen", "240x320"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(5)  # the start, the splash and the first render
            start_cpu = process_cpu(viewer.pid)
            time.sleep(options.seconds)
            idle_cpu = process_cpu(viewer.pid) - start_cpu
            viewer.terminate()
            viewer.wait(timeout=30)
        finally:
            server.terminate()
            server.wait(timeout=30)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run([options.tool, "render", pdf, "1", "-o",
                        os.path.join(folder, "page.png")], capture_output=True, timeout=600)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        render_cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    print("idle window, %.0f s: %.3f s CPU" % (options.seconds, idle_cpu))
    print("one render of page 1: %.3f s CPU" % render_cpu)
    print("ratio idle / render: %.2f" % (idle_cpu / render_cpu if render_cpu > 0 else float("inf")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
