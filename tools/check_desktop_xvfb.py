#!/usr/bin/env python3
"""Drives the desktop window under a virtual X server (Xvfb) with xdotool, as a user would:
Page Down, a word found, Shift+8, 1, F2 and a menu item, Esc, the wheel, Ctrl+wheel, "é"
typed into Find, the window closed (as a window manager asks) while Find is up, a resize; the
window must carry the program's icon. Full screen, started with --fullscreen or chosen as
View > Full Screen, makes the window fill the display and show the page. A page that takes
seconds to draw, under openbox, read every ~70 ms until it is whole (slow_render_frames.py):
after a resize and a zoom its stretched preview stays until the new pixels are drawn as far,
no frame holding less of the page; after a page turn and a rotation it shows as it draws,
copy after copy.
After each step the window, cut from an `import -window root` shot, must equal the screen of
the headless program (with a desktop's keyboard) given the same steps as a script; closing
with Find up must cancel Find as Esc does and leave the viewer running. Steps that say what
they must do are also compared with a headless run that did it another way: Page Down shows
the next page as the page-number field does, and Shift+8 (typing '*') finds the next match as
F3 does. A last close ends the program with 0 and its settings written. Shots go to OUT_DIR
(kept for a look).

Usage: tools/check_desktop_xvfb.py --program PATH --tool SCRYVA_TOOL [--out OUT_DIR]
Exits 0 when every step agrees, 1 otherwise; 77 (skipped) when Xvfb, openbox, xdotool, xprop
or ImageMagick is not installed.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import slow_render_frames  # noqa: E402
import x11_requests  # noqa: E402
from xvfb_desktop import (SKIPPED, VIEW_FULL_SCREEN, checklist, program_window,  # noqa: E402
                          shoot, start_server, suppress_system_library_leaks, tall_pdf,
                          window_geometry, xvfb_check_options)

CLOSE = "close"  # a step's action: the window manager's close request

# Tools, Find, Text: the Find dialog.
OPEN_FIND = (["mousemove", "--window", "{window}", "40", "306", "click", "1",
              "sleep", "0.3", "mousemove", "--window", "{window}", "40", "242", "click", "1",
              "sleep", "0.3", "mousemove", "--window", "{window}", "130", "242", "click", "1"],
             ["tap 40 306", "wait 300", "tap 40 242", "wait 300", "tap 130 242"])
# The page-number field made to say 2, then Enter.
PAGE_FIELD_TO_2 = ["tap 120 283", "key end", "key 0x08 repeat 6", "type 2", "key return"]

# (name, xdotool arguments after the window is focused or CLOSE, the headless script's lines,
#  None or what the step must do: (what, headless lines that do it another way)). A desktop
# key that types a character comes to the headless program as the key, then as the text.
STEPS = [
    ("start", [], [], None),
    ("page-down", ["key", "Next"], ["key next"], ("the next page shows", PAGE_FIELD_TO_2)),
    # A word found on this page; Shift+8 types '*', the keypad's Find Next (the 8 alone would
    # turn the page), which shows it on the next.
    ("find-word", OPEN_FIND[0] + ["sleep", "0.3", "type", "band"],
     OPEN_FIND[1] + ["wait 300", "type band"], None),
    ("find", ["key", "Return"], ["key return"], None),
    ("shift-8", ["key", "shift+8"], ["key 0x38", "type *"], ("the next match shows", ["key 0x72"])),
    ("digit-1", ["key", "1"], ["key 0x31", "type 1"], None),
    ("menu", ["key", "F2"], ["key f2"], None),
    # A menu opened by its key starts on its first item (Open).
    ("menu-item", ["key", "Return"], ["key return"], None),
    ("escape", ["key", "Escape"], ["key escape"], None),
    ("wheel", ["mousemove", "--window", "{window}", "120", "160", "click", "5"],
     ["wheel 120 160 -1"], None),
    ("ctrl-wheel", ["keydown", "ctrl", "click", "4", "keyup", "ctrl"], ["wheel 120 160 1 ctrl"],
     None),
    # Then a character that no key of a plain layout makes, which must arrive through text
    # input.
    ("find-dialog", OPEN_FIND[0], OPEN_FIND[1], None),
    ("type-e-acute", ["key", "eacute"], ["type \u00e9"], None),
    # Closing the window with a dialog up closes the dialog, as its Cancel does.
    ("close-find", CLOSE, ["key escape"], None),
    ("resize", ["windowsize", "{window}", "300", "360"], ["resize 300 360"], None),
]


def check_full_screen(program, out, expect):
    """On a display of its own, without a window manager: the program started with
    --fullscreen, and one that chooses View > Full Screen in its 240 x 320 window, each fill the
    display and show what the headless program shows on a screen of the display's size."""
    width, height = 640, 480
    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "tall.pdf")
        with open(pdf, "wb") as handle:
            handle.write(tall_pdf(3))
        started = start_server("%dx%d" % (width, height))
        if started is None:
            expect("Xvfb starts for full screen", False)
            return
        server, display = started
        env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder, LANG="C")
        env.pop("SDL_VIDEODRIVER", None)
        taps = ["mousemove --window {window} %s click 1 sleep 0.3" % at
                for at in VIEW_FULL_SCREEN]
        # (name, the program's options, xdotool's steps, the headless script). The headless
        # screen has no display to fill: a resize to the display's size stands for it.
        cases = [
            ("full screen from the start", ["--fullscreen"], [], ["wait 1500"]),
            ("View > Full Screen", ["--screen", "240x320"], taps,
             ["wait 4000"] + [line for at in VIEW_FULL_SCREEN
                              for line in ("tap " + at, "wait 300")] +
             ["resize %d %d" % (width, height), "wait 1500"]),
        ]
        try:
            for number, (name, options, steps, script) in enumerate(cases):
                env["ORVEX_SCRYVA_INSTANCE"] = "check-xvfb-full-%d-%d" % (os.getpid(), number)
                viewer = subprocess.Popen([program, pdf] + options, env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    window = program_window(env)
                    if window is None:
                        expect("%s: the program shows its window within 30 s" % name, False)
                        continue
                    time.sleep(4.0)
                    for step in steps:
                        subprocess.run(["xdotool"] + step.replace("{window}", window).split(),
                                       env=env, timeout=10, check=True)
                    time.sleep(2.0)
                    geometry = window_geometry(env, window)
                    expect("%s fills the display" % name, geometry == (0, 0, width, height),
                           "the window is at %d,%d, %dx%d" % geometry)
                    desktop = os.path.join(out, "full-screen-%d-desktop.png" % number)
                    shoot(env, window, desktop)
                    script_file = os.path.join(folder, "full-screen.txt")
                    with open(script_file, "w") as handle:
                        handle.write("\n".join(script) + "\n")
                    headless = os.path.join(out, "full-screen-%d-headless.png" % number)
                    screen = "%dx%d" % ((width, height) if "--fullscreen" in options
                                        else (240, 320))
                    # A start in full screen hides the bars headless too.
                    start = ["--fullscreen"] if "--fullscreen" in options else []
                    subprocess.run([program, "--headless", "--keyboard", pdf, "--screen", screen,
                                    "--script", script_file, "--shot", headless] + start, env=env,
                                   capture_output=True, timeout=60)
                    compared = subprocess.run(["compare", "-metric", "AE", desktop, headless,
                                               "null:"], capture_output=True, text=True)
                    differing = compared.stderr.strip() or "?"
                    expect("%s shows the page as the headless program does" % name,
                           compared.returncode == 0 and differing == "0",
                           "%s pixels differ" % differing)
                finally:
                    viewer.terminate()
                    viewer.wait(timeout=30)
        finally:
            server.terminate()
            server.wait(timeout=30)


def main():
    parser = argparse.ArgumentParser()
    # The slow page is sized from a draw of this scryva-tool, built as the program is.
    parser.add_argument("--tool", required=True)
    checked = xvfb_check_options(("Xvfb", "openbox", "xdotool", "xprop", "import", "compare"),
                                 "scryva-xvfb-", parser)
    if checked is None:
        return SKIPPED
    program, out = checked
    failures, expect = checklist()

    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "tall.pdf")
        with open(pdf, "wb") as handle:
            handle.write(tall_pdf(3))
        started = start_server()
        if started is None:
            expect("Xvfb starts and names its display within 30 s", False)
            return 1
        server, display = started
        env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder,
                   ORVEX_SCRYVA_INSTANCE="check-xvfb-%d" % os.getpid(), LANG="C")
        env.pop("SDL_VIDEODRIVER", None)
        suppress_system_library_leaks(env)
        errors_path = os.path.join(folder, "viewer-errors.txt")
        settings = os.path.join(folder, "orvex-scryva", "registry")
        viewer = None
        try:
            # A key of its own for "\u00e9" before the program reads the map: xdotool would
            # otherwise lend it a spare key for a moment, and a loaded machine can read that
            # key after it was taken back, as another character.
            x11_requests.bind_keysym(display, "eacute", "Eacute")
            errors = open(errors_path, "wb")
            viewer = subprocess.Popen([program, pdf, "--screen", "240x320"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=errors)
            errors.close()
            window = program_window(env)
            if window is None:
                expect("the program shows its window within 30 s", False)
                return 1
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10)
            # The window carries the program's icon for the taskbar and the window switcher.
            icon = subprocess.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"],
                                  env=env, capture_output=True, text=True, timeout=10).stdout
            expect("window icon", icon.replace(" ", "").startswith("_NET_WM_ICON=32,32,"),
                   icon[:40].strip())
            # The window manager shows the main window's title, the product's name, once the
            # viewer has started.
            title = ""
            for _ in range(50):
                title = subprocess.run(["xprop", "-id", window, "-notype", "_NET_WM_NAME"],
                                       env=env, capture_output=True, text=True,
                                       timeout=10).stdout.strip()
                if "Nove" in title:
                    break
                time.sleep(0.1)
            expect("window title", title == '_NET_WM_NAME = "Orvex Scryva Nove"', title)
            script = []
            for name, action, lines, must in STEPS:
                with x11_requests.KeyboardMapWatch(display) as keyboard:
                    if action == CLOSE:
                        x11_requests.ask_to_close(display, int(window))
                    elif action:
                        # xdotool reads its text as UTF-8 only under a UTF-8 locale.
                        subprocess.run(["xdotool"] + [a.replace("{window}", window)
                                                      for a in action],
                                       env=dict(env, LC_ALL="C.UTF-8"), timeout=10, check=True)
                    if keyboard.changed():
                        expect("%s leaves the keyboard map alone" % name, False,
                               "xdotool lent a key; the program may read another character")
                # The same time passes for both: the splash's and the renders' timers.
                pause_ms = 4000 if name == "start" else 1500
                script += lines + ["wait %d" % pause_ms]
                time.sleep(pause_ms / 1000)
                if viewer.poll() is not None:
                    expect("%s leaves the program running" % name, False,
                           "it ended with %d" % viewer.returncode)
                    break
                desktop = os.path.join(out, "%s-desktop.png" % name)
                shoot(env, window, desktop)

                def differing_from(steps, shot_name):
                    """How many pixels of the desktop's shot differ from the headless screen
                    after `steps` ("?" when unknown)."""
                    script_file = os.path.join(folder, "steps.txt")
                    with open(script_file, "w") as handle:
                        handle.write("\n".join(steps) + "\n")
                    headless = os.path.join(out, shot_name)
                    subprocess.run([program, "--headless", "--keyboard", pdf, "--screen",
                                    "240x320", "--script", script_file, "--shot", headless],
                                   env=env, capture_output=True, timeout=60)
                    compared = subprocess.run(["compare", "-metric", "AE", desktop, headless,
                                               "null:"], capture_output=True, text=True)
                    differing = compared.stderr.strip() or "?"
                    return differing if compared.returncode == 0 else differing + "?"

                differing = differing_from(script, "%s-headless.png" % name)
                expect(name, differing == "0", "%s pixels differ" % differing)
                if must is not None:
                    what, other_way = must
                    before = script[:len(script) - len(lines) - 1]
                    differing = differing_from(before + other_way + ["wait %d" % pause_ms],
                                               "%s-must.png" % name)
                    expect("%s: %s" % (name, what), differing == "0",
                           "%s pixels differ" % differing)
            if viewer.poll() is None:
                # With no dialog up, closing the window ends the program, which keeps its
                # settings: the file it showed is its recent file.
                x11_requests.ask_to_close(display, int(window))
                try:
                    code = viewer.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    code = None
                expect("closing the window ends the program with 0", code == 0,
                       "still running after 30 s" if code is None else "exit code %d" % code)
                if code not in (None, 0):
                    with open(errors_path, encoding="utf-8", errors="replace") as said:
                        sys.stdout.write("".join(said.readlines()[-30:]))
                saved = open(settings, encoding="utf-8").read() if os.path.exists(settings) else ""
                expect("the settings are written at the end", "tall.pdf" in saved,
                       "" if "tall.pdf" in saved else
                       "%s %s" % (settings, "has no tall.pdf" if saved else "is missing"))
        finally:
            if viewer is not None and viewer.poll() is None:
                viewer.terminate()
                viewer.wait(timeout=30)
            server.terminate()
            server.wait(timeout=30)
    check_full_screen(program, out, expect)
    slow_render_frames.check_slow_page(program, os.path.abspath(parser.parse_args().tool), out,
                                       expect)
    print("shots in %s" % out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
