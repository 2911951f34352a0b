"""What the user sees of a slow page while it draws in the desktop window under Xvfb: a page of
300,000 stroked paths (seconds to draw), its window sampled every ~70 ms after a zoom, a page
turn onto it and a rotation. Each must change the window soon (the posting shows its preview
or white page, then the first partial copy follows within the copy cadence) and go on
changing while the page draws, copy after copy, until it is whole: a window that stays as it
was until the end, then jumps to the finished page, fails.

check_desktop_xvfb.py runs it; `frames_after` and `analyse` are its parts.
"""

import os
import subprocess
import tempfile
import time

import numpy

import check_large_page
import x11_requests

SCREEN = "573x764"  # the desktop window on a 1280 x 900 display
SAMPLE_S = 0.07
# A window that stays the same this long after a change shows the page whole; one that does
# not change this long after the key has missed it or shows nothing until the page is whole.
STILL_S = 2.0
UNCHANGED_S = 20.0
# The posting takes the command within 200 ms and repaints 20 ms after the view renders; the
# first partial copy follows 100 ms after the render's target is ready, the next ones 500 ms
# after each copy. Margins for a loaded machine sit on top.
FIRST_CHANGE_S = 1.0
LONGEST_GAP_S = 2.0
PATHS = 300000


def slow_pdf(path, width=400, height=520):
    """Page 1 draws for seconds, in rows from the top; page 2 is blank, to turn away to."""
    check_large_page.write_pdf(path, width, height,
                               check_large_page.many_paths(width, height, PATHS), 1)


def document_area(env, window):
    """The part of the window that shows pages: below the title, above the scroll bar, the
    toolbar and the soft keys, left of the vertical scroll bar."""
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                           capture_output=True, text=True, timeout=30).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    width, height = int(values["WIDTH"]), int(values["HEIGHT"])
    return 0, 30, width - 16, height - 100


def frames_after(pixels, act, limit_s=60.0, out=None, name=""):
    """Runs `act`, then samples the window until it has stayed the same for STILL_S: the times
    (seconds after `act` began) at which it changed, whether it came to rest within `limit_s`,
    and the first changed frame's bytes. With `out`, every new frame is kept there, named
    after `name`, for a look."""
    last = pixels.read()
    changes = []
    first = None
    started = time.monotonic()
    act()
    still_since = time.monotonic()
    while time.monotonic() - started < limit_s:
        time.sleep(SAMPLE_S)
        now = pixels.read()
        at = time.monotonic()
        if now != last:
            changes.append(at - started)
            first = now if first is None else first
            if out is not None:
                keep_frame(out, name, len(changes), pixels.rect, now)
            last = now
            still_since = at
        elif at - still_since >= (STILL_S if changes else UNCHANGED_S):
            return changes, bool(changes), first
    return changes, False, first


def drawn_share(frame):
    """The share of a frame's pixels (BGRX) that are not white."""
    pixels = numpy.frombuffer(frame, dtype=numpy.uint8).reshape(-1, 4)[:, :3]
    return float(numpy.any(pixels != 255, axis=1).mean())


def keep_frame(out, name, number, rect, data):
    """The frame as a PNG for a look (through ImageMagick, from the server's BGRX rows)."""
    _, _, width, height = rect
    path = os.path.join(out, "slow-%s-%02d.png" % (name, number))
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "bgra:-",
                    "-alpha", "off", path], input=data, check=False, timeout=30)


def analyse(changes):
    """(first change, number of changes, longest gap between changes, last change) in
    seconds, or None without a change."""
    if not changes:
        return None
    gaps = [b - a for a, b in zip(changes, changes[1:])]
    return changes[0], len(changes), max(gaps, default=0.0), changes[-1]


def check_slow_page(program, out, expect, start_server, program_window):
    """The three cases on a display of their own."""
    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "slow.pdf")
        slow_pdf(pdf)
        width, height = (int(v) for v in SCREEN.split("x"))
        started = start_server("%dx%d" % (width + 40, height + 40))
        if started is None:
            expect("Xvfb starts for the slow page", False)
            return
        server, display = started
        env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder, LANG="C",
                   ORVEX_SCRYVA_INSTANCE="check-xvfb-slow-%d" % os.getpid())
        env.pop("SDL_VIDEODRIVER", None)
        viewer = subprocess.Popen([program, pdf, "--screen", SCREEN], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = program_window(env)
            if window is None:
                expect("the slow page's window shows within 30 s", False)
                return
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10)
            pixels = x11_requests.WindowPixels(display, window, document_area(env, window))

            def key(name):
                return lambda: subprocess.run(["xdotool", "key", name], env=env, timeout=10,
                                              check=True)

            # The page opens and draws whole first (the splash and the empty window may rest
            # a while before it comes); page 2 is drawn at once.
            for _ in range(5):
                frames_after(pixels, lambda: None, 90)
                if drawn_share(pixels.read()) > 0.3:
                    break
            # (name, the key, keys before it, whether the old pixels show stretched first)
            cases = [("zoom", key("1"), [], True), ("page-turn", key("4"), [key("6")], False),
                     ("rotation", key("9"), [], False)]
            for name, act, before, preview in cases:
                for step in before:
                    frames_after(pixels, step, 30)
                changes, rested, first_frame = frames_after(pixels, act, 90, out, name)
                figures = analyse(changes)
                if figures is None:
                    expect("%s: the window changes" % name, False, "it never did")
                    continue
                first, count, gap, last = figures
                detail = ("first change %.2f s, %d frames, longest gap %.2f s, whole at %.2f s"
                          % figures)
                print("slow page, %s: %s" % (name, detail))
                expect("%s: the page is whole within 90 s" % name, rested, detail)
                expect("%s: the window changes within %.1f s" % (name, FIRST_CHANGE_S),
                       first <= FIRST_CHANGE_S, detail)
                # The preview or white page, a partial copy, the whole page. How many copies
                # fall between depends on how fast this machine draws: the gap check below
                # holds the cadence for every one after the first.
                expect("%s: partial copies show while the page draws" % name, count >= 3,
                       detail)
                expect("%s: no copy waits longer than %.1f s" % (name, LONGEST_GAP_S),
                       gap <= LONGEST_GAP_S, detail)
                if preview:
                    # The page covers the window densely: its stretched old pixels, not a
                    # white page, stand in until the new ones are copied over them.
                    share = drawn_share(first_frame)
                    expect("%s: the old page shows stretched at first" % name, share > 0.5,
                           "%.2f of the first frame drawn" % share)
        finally:
            viewer.terminate()
            viewer.wait(timeout=30)
            server.terminate()
            server.wait(timeout=30)
