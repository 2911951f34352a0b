#!/usr/bin/env python3
"""Drives the desktop window under a virtual X server (Xvfb) with xdotool, as a user would:
Page Down, 1, F2 and a menu item, Esc, the wheel, Ctrl+wheel, a letter typed into Find, a resize;
the window must carry the program's icon.
After each step the window, cut from an `import -window root` shot, must equal the screen of
the headless program (with a desktop's keyboard) given the same steps as a script. Shots go to
OUT_DIR (kept for a look).

Usage: tools/check_desktop_xvfb.py --program PATH [--out OUT_DIR]
Exits 0 when every step agrees, 1 otherwise; 77 (skipped) when Xvfb, xdotool, xprop or
ImageMagick is not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from small_pdf import assemble_pdf  # noqa: E402

SKIPPED = 77


def tall_pdf(pages):
    """Pages of 200 x 400 points, each with a coloured band at its own height."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for page in range(pages):
        content = (b"%.2f 0.3 %.2f rg 20 %d 160 60 re f 0 0 0 RG 4 w 10 10 180 380 re S" %
                   (page / pages, 1 - page / pages, 320 - page * 100))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 400] /Contents %d 0 R >>"
                       % (len(objects) + 2))
        kids.append(b"%d 0 R" % len(objects))
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % pages
    return assemble_pdf(objects)


# (name, xdotool arguments after the window is focused, the headless script's lines)
STEPS = [
    ("start", [], []),
    ("page-down", ["key", "Next"], ["key next"]),
    ("digit-1", ["key", "1"], ["key 0x31"]),
    ("menu", ["key", "F2"], ["key f2"]),
    ("menu-item", ["key", "Down", "Return"], ["key down", "key return"]),
    ("escape", ["key", "Escape"], ["key escape"]),
    ("wheel", ["mousemove", "--window", "{window}", "120", "160", "click", "5"],
     ["wheel 120 160 -1"]),
    ("ctrl-wheel", ["keydown", "ctrl", "click", "4", "keyup", "ctrl"], ["wheel 120 160 1 ctrl"]),
    # Tools, Find, Text: the Find dialog, then a letter, which must arrive through text input.
    ("find-dialog", ["mousemove", "--window", "{window}", "40", "306", "click", "1",
                     "sleep", "0.3", "mousemove", "--window", "{window}", "40", "242", "click", "1",
                     "sleep", "0.3", "mousemove", "--window", "{window}", "130", "242", "click",
                     "1"],
     ["tap 40 306", "wait 300", "tap 40 242", "wait 300", "tap 130 242"]),
    # A letter of the keyboard's own map: xdotool types a character outside it by remapping a
    # key for a moment, which a loaded machine can read after the mapping is gone again.
    ("type-letter", ["type", "e"], ["type e"]),
    ("cancel-find", ["key", "Escape"], ["key escape"]),
    ("resize", ["windowsize", "{window}", "300", "360"], ["resize 300 360"]),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", default=None)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    missing = [tool for tool in ("Xvfb", "xdotool", "xprop", "import", "compare")
               if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed (tools/install-deps.sh installs xvfb, xdotool, x11-utils "
              "and imagemagick)" % ", ".join(missing))
        return SKIPPED
    out = options.out or tempfile.mkdtemp(prefix="scryva-xvfb-")
    os.makedirs(out, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "tall.pdf")
        with open(pdf, "wb") as handle:
            handle.write(tall_pdf(3))
        display = ":%d" % (90 + os.getpid() % 400)
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "800x600x24", "-nolisten",
                                   "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder,
                   ORVEX_SCRYVA_INSTANCE="check-xvfb-%d" % os.getpid(), LANG="C")
        env.pop("SDL_VIDEODRIVER", None)
        viewer = None
        try:
            for _ in range(50):
                if subprocess.run(["xdotool", "getmouselocation"], env=env,
                                  capture_output=True).returncode == 0:
                    break
                time.sleep(0.1)
            viewer = subprocess.Popen([program, pdf, "--screen", "240x320"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window = subprocess.run(["xdotool", "search", "--sync", "--name", "Orvex Scryva"],
                                    env=env, capture_output=True, text=True,
                                    timeout=30).stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10)
            # The window carries the program's icon for the taskbar and the window switcher.
            icon = subprocess.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"],
                                  env=env, capture_output=True, text=True, timeout=10).stdout
            has_icon = icon.replace(" ", "").startswith("_NET_WM_ICON=32,32,")
            print("%s: window icon (%s)" % ("ok" if has_icon else "FAILED", icon[:40].strip()))
            if not has_icon:
                failures.append("icon")
            script = []
            for name, action, lines in STEPS:
                if action:
                    # xdotool reads its text as UTF-8 only under a UTF-8 locale.
                    subprocess.run(["xdotool"] + [a.replace("{window}", window) for a in action],
                                   env=dict(env, LC_ALL="C.UTF-8"), timeout=10, check=True)
                # The same time passes for both: the splash's and the renders' timers.
                script += lines + ["wait 1500"]
                time.sleep(4.0 if name == "start" else 1.5)
                shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                       env=env, capture_output=True, text=True).stdout
                values = dict(line.split("=", 1) for line in shell.split())
                crop = "%sx%s+%s+%s" % (values["WIDTH"], values["HEIGHT"], values["X"], values["Y"])
                desktop = os.path.join(out, "%s-desktop.png" % name)
                subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", desktop],
                               env=env, check=True, timeout=30)
                script_file = os.path.join(folder, "steps.txt")
                with open(script_file, "w") as handle:
                    handle.write("\n".join(script) + "\n")
                headless = os.path.join(out, "%s-headless.png" % name)
                subprocess.run([program, "--headless", "--keyboard", pdf, "--screen", "240x320",
                                "--script",
                                script_file, "--shot", headless], env=env, capture_output=True,
                               timeout=60)
                compared = subprocess.run(["compare", "-metric", "AE", desktop, headless,
                                           "null:"], capture_output=True, text=True)
                differing = compared.stderr.strip() or "?"
                agree = compared.returncode == 0 and differing == "0"
                print("%s: %s (%s pixels differ)" % ("ok" if agree else "FAILED", name, differing))
                if not agree:
                    failures.append(name)
        finally:
            if viewer is not None:
                viewer.terminate()
                viewer.wait(timeout=30)
            server.terminate()
            server.wait(timeout=30)
    print("shots in %s" % out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
