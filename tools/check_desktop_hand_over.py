#!/usr/bin/env python3
"""Checks a second start under SDL's dummy video driver: while one orvex-scryva runs, another
started with a relative path hands the file over and exits 0, and the running one opens it
(its recent-files setting then names the file's absolute path); a path with a double quote
cannot be handed over, which the second start says before it exits 1. The running one ends
at SIGTERM with 0.
In a real window under a virtual X server (when Xvfb and xdotool are installed): while the
running one shows a message box (a handed-over file that is no PDF), two more starts hand
their files over and exit 0; once Return answers the box, the last file opens and heads the
recent files, the one before it next. Each step waits for the state the program shows (the
box drawn) or writes (the recent files), with a generous bound, never for a set time.

Usage: tools/check_desktop_hand_over.py --program PATH
Exits 0 when every case holds, 1 otherwise.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_desktop_start import PDF  # noqa: E402
from xvfb_desktop import (program_window, start_server,  # noqa: E402
                          suppress_system_library_leaks)
import x11_requests  # noqa: E402


def recent_file(registry, index):
    """The recent file at `index` in the settings, or None."""
    if not os.path.exists(registry):
        return None
    entry = '"%d"=sz:"' % index
    for line in open(registry, encoding="utf-8"):
        if line.startswith(entry):
            return line[len(entry):].rstrip().rstrip('"').replace("\\u0000", "")
    return None


def wait_for(condition, seconds=60):
    """Whether `condition()` comes true within `seconds`, asked every 0.1 s: a bound for a
    program that never gets there, however loaded the machine, not a pace it must keep."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def steady_pixels(pixels, settle=1.0, seconds=60):
    """The window's pixels once they stayed the same for `settle` seconds (None when they did
    not within `seconds`): what it shows when nothing more is drawn."""
    deadline = time.monotonic() + seconds
    last, since = pixels.read(), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = pixels.read()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= settle:
            return now
    return None


def check_hand_over_during_message(program, folder, expect):
    """Files handed over while the running program's message box is up open once it is
    answered (the last one), and none is lost from the recent files. Each step waits for what
    the program shows or writes, never for a set time: the box is answered only once it is
    seen, and only after both files were taken."""
    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    if missing:
        print("skipped: the message box case (%s not installed)" % ", ".join(missing))
        return
    started = start_server("480x640")
    if started is None:
        expect("Xvfb starts and names its display within 30 s", False)
        return
    server, display = started
    paths = {}
    for name, data in (("shown", PDF), ("earlier", PDF), ("later", PDF),
                       ("notes", b"these are notes, not a PDF\n")):
        paths[name] = os.path.join(folder, name + ".pdf")
        with open(paths[name], "wb") as handle:
            handle.write(data)
    config = os.path.join(folder, "message-config")
    env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=config, LANG="C",
               ORVEX_SCRYVA_INSTANCE="check-hand-over-box-%d" % os.getpid())
    env.pop("SDL_VIDEODRIVER", None)
    suppress_system_library_leaks(env)
    registry = os.path.join(config, "orvex-scryva", "registry")
    first = subprocess.Popen([program, paths["shown"], "--screen", "240x320"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def hand_over(path):
        return subprocess.run([program, path], env=env, capture_output=True, text=True,
                              timeout=60).returncode

    def recent_files():
        return [recent_file(registry, i) for i in range(4)]

    try:
        window = program_window(env)
        if window is None:
            expect("the program shows its window within 30 s", False)
            return
        pixels = x11_requests.WindowPixels(display, window, (0, 0, 240, 320))
        # The shown file opened and drew: the window no longer changes.
        before = None
        if wait_for(lambda: recent_file(registry, 0) == paths["shown"]):
            before = steady_pixels(pixels)
        if before is None:
            expect("the program shows its file and settles", False,
                   "recent files: %s" % recent_files())
            return
        expect("the start handing over a file that is no PDF exits 0",
               hand_over(paths["notes"]) == 0)
        # The box that says the file did not open is what changes the window.
        boxed = steady_pixels(pixels) if wait_for(lambda: pixels.read() != before) else None
        expect("the file that is no PDF brings up a message box", boxed is not None)
        if boxed is None:
            return
        expect("a start handing over a file while the box is up exits 0",
               hand_over(paths["earlier"]) == 0)
        expect("a further start while the box is up exits 0", hand_over(paths["later"]) == 0)
        # The later file took the earlier one's place in waiting for the box, which put the
        # earlier one at the head of the recent files; the box is still up.
        waiting = wait_for(lambda: recent_file(registry, 0) == paths["earlier"])
        expect("while the box is up, the earlier file waits in the recent files", waiting,
               "recent files: %s" % recent_files())
        expect("while the box is up, nothing opens", pixels.read() == boxed)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], env=env, timeout=10,
                       capture_output=True)
        opened = wait_for(lambda: recent_file(registry, 0) == paths["later"])
        expect("once the box is answered the last file handed over opens", opened,
               "recent files: %s" % recent_files())
        expect("the file handed over before it is in the recent files",
               recent_file(registry, 1) == paths["earlier"], "recent files: %s" % recent_files())
        expect("the running viewer is still there", first.poll() is None)
    finally:
        first.terminate()
        first.communicate(timeout=30)
        server.terminate()
        server.wait(timeout=30)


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
        check_hand_over_during_message(program, folder, expect)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
