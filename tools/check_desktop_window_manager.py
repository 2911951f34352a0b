#!/usr/bin/env python3
"""Drives the desktop window under a virtual X server with a window manager (openbox), which
frames and places windows as a user's desktop does, and first with none:
- full screen, with no window manager and with openbox: F11 and View > Full Screen are one
  state, entered and left by either in any order: the window covers the display at (0, 0,
  width, height) and shows what the headless program's full screen shows on a screen of that
  size (no title strip, toolbar or soft keys; Tools > View shows Full Screen checked); leaving
  puts the window back exactly where and as large as it was, with its bars, round after round;
  --fullscreen starts in that state and F11 leaves it for the window's own size;
- a file handed over while the password prompt is up: the start that hands the encrypted file
  over ends at once, the prompt shows; a later start with another file ends at once too, the
  prompt goes and the other file shows, and it heads the recent files.
Shots go to OUT_DIR (kept for a look).

Usage: tools/check_desktop_window_manager.py --program PATH [--out OUT_DIR]
Exits 0 when every case holds, 1 otherwise; 77 (skipped) when Xvfb, openbox, xdotool, xprop,
xwininfo, qpdf or ImageMagick is not installed.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_desktop import (SKIPPED, VIEW_FULL_SCREEN, checklist,  # noqa: E402
                          program_window, start_server, start_window_manager,
                          suppress_system_library_leaks, tall_pdf, xvfb_check_options)

WIDTH, HEIGHT = 800, 600
# Tools, View, Full Screen on the whole display, once the soft keys are back: the popups open
# upward from the bar at the display's foot.
VIEW_FULL_SCREEN_FROM_FULL_SCREEN = ("190 586", "40 542", "130 562")
# A start that hands its file over ends within this many seconds.
HAND_OVER_SECONDS = 5


def window_geometry(env, window):
    """The window's place on the screen and its size: (x, y, width, height). xwininfo tells
    where the window itself lies in a frame; xdotool counts the frame's offset once more."""
    said = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True,
                          timeout=30).stdout
    values = {}
    for line in said.splitlines():
        name, _, value = line.strip().partition(":")
        values[name] = value.strip()
    return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                              "Width", "Height"))


def shoot(env, window, path):
    """The window's part of the screen, as the user sees it."""
    crop = "%dx%d+%d+%d" % (lambda x, y, w, h: (w, h, x, y))(*window_geometry(env, window))
    subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", path],
                   env=env, check=True, timeout=30)


def differing_pixels(first, second):
    compared = subprocess.run(["compare", "-metric", "AE", first, second, "null:"],
                              capture_output=True, text=True)
    differing = compared.stderr.strip() or "?"
    return differing if compared.returncode == 0 else differing + "?"


def headless_screen(program, env, pdf, screen, script_lines, shot):
    script = shot + ".txt"
    with open(script, "w") as handle:
        handle.write("\n".join(script_lines) + "\n")
    subprocess.run([program, "--headless", "--keyboard", pdf, "--screen", screen, "--script",
                    script, "--shot", shot], env=env, capture_output=True, timeout=60)


def focus(env, window):
    """The window takes the keys: activated through the window manager, and the pointer in it
    for a display without one (its keys go to the window under the pointer)."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, timeout=10,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "mousemove", "--window", window, "120", "100"], env=env,
                   timeout=10)


def check_full_screen(program, out, env, folder, expect, setting):
    """F11 and View > Full Screen, entered and left in every order, under `setting` ("openbox"
    or "no window manager"): names and shots carry it."""
    pdf = os.path.join(folder, "tall.pdf")
    with open(pdf, "wb") as handle:
        handle.write(tall_pdf(3))
    tag = setting.replace(" ", "-")
    env = dict(env, ORVEX_SCRYVA_INSTANCE="check-wm-full-%s-%d" % (tag, os.getpid()))
    viewer = subprocess.Popen([program, pdf, "--screen", "240x320"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = program_window(env)
        if window is None:
            expect("%s: the program shows its window within 30 s" % setting, False)
            return
        time.sleep(4.0)
        placed = window_geometry(env, window)
        expect("%s: the window opens at its own size" % setting, placed[2:] == (240, 320),
               "%d,%d %dx%d" % placed)

        def xdotool(*steps):
            focus(env, window)
            subprocess.run(["xdotool"] + [s.replace("{window}", window) for s in steps],
                           env=env, timeout=10, check=True)
            time.sleep(1.5)

        def taps(points):
            steps = []
            for at in points:
                steps += ["mousemove", "--window", "{window}"] + at.split() + [
                    "click", "1", "sleep", "0.3"]
            return steps

        # What the headless program shows: the window at its own size, in full screen (the
        # display's size standing for the display), and there with Tools > View open.
        started = ["wait 4000"]
        full = started + ["key 0x7a", "resize %d %d" % (WIDTH, HEIGHT), "wait 1500"]
        view_open = full + ["key f1", "wait 500"] + [
            line for at in VIEW_FULL_SCREEN_FROM_FULL_SCREEN[:2]
            for line in ("tap " + at, "wait 300")]
        expected = {}
        # The window's normal layout at the display's size: what full screen must not show.
        resized = started + ["resize %d %d" % (WIDTH, HEIGHT), "wait 1500"]
        for name, script, screen in (("normal", started, "240x320"), ("full", full, "240x320"),
                                     ("view-open", view_open, "240x320"),
                                     ("resized", resized, "240x320")):
            expected[name] = os.path.join(out, "%s-full-screen-%s-headless.png" % (tag, name))
            headless_screen(program, env, pdf, screen, script, expected[name])

        def looks_as(name, shot_name):
            shot = os.path.join(out, "%s-full-screen-%s.png" % (tag, shot_name))
            shoot(env, window, shot)
            return differing_pixels(shot, expected[name])

        # Entered and left by either key in any order: F11 or View > Full Screen (in full
        # screen, F1 brings the soft keys back first).
        enter = {"F11": ["key", "F11"], "the menu": taps(VIEW_FULL_SCREEN)}
        leave = {"F11": ["key", "F11"],
                 "the menu": ["key", "F1", "sleep", "0.5"] +
                             taps(VIEW_FULL_SCREEN_FROM_FULL_SCREEN)}
        orders = [("F11", "the menu"), ("the menu", "F11"), ("F11", "F11"),
                  ("the menu", "the menu")]
        for round_number in range(2):
            for way_in, way_out in orders:
                name = "%s, round %d, in by %s, out by %s" % (setting, round_number + 1, way_in,
                                                              way_out)
                shot_name = "%d-%s-%s" % (round_number + 1, way_in.replace("the ", ""),
                                          way_out.replace("the ", ""))
                xdotool(*enter[way_in])
                geometry = window_geometry(env, window)
                expect("%s: the window covers the display" % name,
                       geometry == (0, 0, WIDTH, HEIGHT), "%d,%d %dx%d" % geometry)
                differing = looks_as("full", shot_name + "-in")
                expect("%s: the page fills the display, no title strip, toolbar or soft keys, "
                       "as the headless full screen" % name, differing == "0",
                       "%s pixels differ" % differing)
                differing = looks_as("resized", shot_name + "-in")
                expect("%s: full screen is not the window's layout with its bars" % name,
                       differing not in ("0", "?"), "%s pixels differ" % differing)
                if round_number == 0 and way_out == "the menu":
                    # View > Full Screen shows checked: the menu as the headless one draws it.
                    xdotool("key", "F1", "sleep", "0.5",
                            *taps(VIEW_FULL_SCREEN_FROM_FULL_SCREEN[:2]))
                    differing = looks_as("view-open", shot_name + "-view-open")
                    expect("%s: Tools > View shows Full Screen checked" % name,
                           differing == "0", "%s pixels differ" % differing)
                    xdotool(*taps(VIEW_FULL_SCREEN_FROM_FULL_SCREEN[2:]))
                else:
                    xdotool(*leave[way_out])
                back = window_geometry(env, window)
                expect("%s: leaving puts the window back as it was" % name, back == placed,
                       "%d,%d %dx%d, was %d,%d %dx%d" % (back + placed))
                differing = looks_as("normal", shot_name + "-out")
                expect("%s: the title strip, toolbar and soft keys are back" % name,
                       differing == "0", "%s pixels differ" % differing)
    finally:
        viewer.terminate()
        viewer.wait(timeout=30)


def check_full_screen_from_the_start(program, out, env, folder, expect, setting):
    """--fullscreen is the menu's full screen from the start: the display covered at (0, 0)
    without the bars; F11 leaves it for the window's own size, with the bars."""
    pdf = os.path.join(folder, "tall.pdf")
    with open(pdf, "wb") as handle:
        handle.write(tall_pdf(3))
    tag = setting.replace(" ", "-")
    env = dict(env, ORVEX_SCRYVA_INSTANCE="check-wm-start-full-%s-%d" % (tag, os.getpid()))
    viewer = subprocess.Popen([program, pdf, "--fullscreen"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = program_window(env)
        if window is None:
            expect(setting + ", --fullscreen: the program shows its window within 30 s", False)
            return
        time.sleep(4.0)
        geometry = window_geometry(env, window)
        expect(setting + ", --fullscreen: the window covers the display",
               geometry == (0, 0, WIDTH, HEIGHT), "%d,%d %dx%d" % geometry)
        shot = os.path.join(out, tag + "-start-full-screen.png")
        shoot(env, window, shot)
        headless = os.path.join(out, tag + "-start-full-screen-headless.png")
        headless_screen(program, env, pdf, "%dx%d" % (WIDTH, HEIGHT), ["wait 4000", "key 0x7a"],
                        headless)
        differing = differing_pixels(shot, headless)
        expect(setting + ", --fullscreen: the page fills the display as F11's full screen does",
               differing == "0", "%s pixels differ" % differing)
        normal = os.path.join(out, tag + "-start-display-size-headless.png")
        headless_screen(program, env, pdf, "%dx%d" % (WIDTH, HEIGHT), ["wait 4000"], normal)
        differing = differing_pixels(shot, normal)
        expect(setting + ", --fullscreen: the title strip, toolbar and soft keys are out of view",
               differing not in ("0", "?"), "%s pixels differ" % differing)
        focus(env, window)
        subprocess.run(["xdotool", "key", "F11"], env=env, timeout=10, check=True)
        time.sleep(1.5)
        own = window_geometry(env, window)
        expect(setting + ", --fullscreen, then F11: the window has its own size, smaller than "
               "the display", own[2] < WIDTH and own[3] < HEIGHT, "%d,%d %dx%d" % own)
        shot = os.path.join(out, tag + "-start-full-screen-left.png")
        shoot(env, window, shot)
        headless = os.path.join(out, tag + "-start-full-screen-left-headless.png")
        headless_screen(program, env, pdf, "%dx%d" % own[2:], ["wait 4000"], headless)
        differing = differing_pixels(shot, headless)
        expect(setting + ", --fullscreen, then F11: the title strip, toolbar and soft keys are "
               "back", differing == "0", "%s pixels differ" % differing)
    finally:
        viewer.terminate()
        viewer.wait(timeout=30)


def check_hand_over_past_prompt(program, out, env, folder, expect):
    plain = os.path.join(folder, "plain.pdf")
    with open(plain, "wb") as handle:
        handle.write(tall_pdf(1))
    other = os.path.join(folder, "other.pdf")
    with open(other, "wb") as handle:
        handle.write(tall_pdf(3))
    locked = os.path.join(folder, "locked.pdf")
    subprocess.run(["qpdf", "--allow-weak-crypto", "--encrypt", "secret", "owner", "40", "--",
                    plain, locked], check=True, timeout=60)
    env = dict(env, ORVEX_SCRYVA_INSTANCE="check-wm-hand-over-%d" % os.getpid(),
               XDG_CONFIG_HOME=os.path.join(folder, "hand-over-config"))
    settings = os.path.join(folder, "hand-over-config", "orvex-scryva", "registry")
    viewer = subprocess.Popen([program, plain, "--screen", "240x320"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def hand_over(path):
        """The start's exit code, or None when it still ran after HAND_OVER_SECONDS."""
        start = subprocess.Popen([program, path], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            return start.wait(timeout=HAND_OVER_SECONDS)
        except subprocess.TimeoutExpired:
            start.kill()
            start.wait()
            return None

    try:
        window = program_window(env)
        if window is None:
            expect("the program shows its window within 30 s", False)
            return
        # The window the user works in: the program shows its title strip only while active.
        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, timeout=10)
        time.sleep(4.0)
        before = os.path.join(out, "wm-hand-over-before.png")
        shoot(env, window, before)
        expect("the start handing over an encrypted file ends at once with 0",
               hand_over(locked) == 0)
        time.sleep(1.5)
        prompt = os.path.join(out, "wm-hand-over-prompt.png")
        shoot(env, window, prompt)
        expect("the handed-over encrypted file brings up its password prompt",
               differing_pixels(before, prompt) not in ("0", "?"))
        expect("the next start, with another file, ends at once with 0", hand_over(other) == 0)
        time.sleep(2.5)
        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, timeout=10)
        time.sleep(0.5)
        shown = os.path.join(out, "wm-hand-over-shown.png")
        shoot(env, window, shown)
        headless = os.path.join(out, "wm-hand-over-shown-headless.png")
        headless_screen(program, env, other, "240x320", ["wait 4000"], headless)
        differing = differing_pixels(shown, headless)
        expect("the prompt is gone and the other file shows", differing == "0",
               "%s pixels differ" % differing)
    finally:
        viewer.terminate()
        viewer.wait(timeout=30)
    saved = open(settings, encoding="utf-8").read() if os.path.exists(settings) else ""
    heads = '"0"=sz:"%s\\u0000"' % other in saved
    expect("the other file heads the recent files", heads, "" if heads else saved)


def main():
    checked = xvfb_check_options(("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "qpdf",
                                  "import", "compare"), "scryva-wm-")
    if checked is None:
        return SKIPPED
    program, out = checked
    failures, expect = checklist()

    with tempfile.TemporaryDirectory() as folder:
        started = start_server("%dx%d" % (WIDTH, HEIGHT))
        if started is None:
            expect("Xvfb starts and names its display within 30 s", False)
            return 1
        server, display = started
        env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder, LANG="C")
        env.pop("SDL_VIDEODRIVER", None)
        suppress_system_library_leaks(env)
        manager = None
        try:
            # Without a window manager the window fills the display by itself.
            check_full_screen(program, out, env, folder, expect, "no window manager")
            check_full_screen_from_the_start(program, out, env, folder, expect,
                                             "no window manager")
            manager = start_window_manager(env)
            if manager is None:
                expect("openbox manages the display within 30 s", False)
                return 1
            check_full_screen(program, out, env, folder, expect, "openbox")
            check_full_screen_from_the_start(program, out, env, folder, expect, "openbox")
            check_hand_over_past_prompt(program, out, env, folder, expect)
        finally:
            if manager is not None:
                manager.terminate()
                manager.wait(timeout=30)
            server.terminate()
            server.wait(timeout=30)
    print("shots in %s" % out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
