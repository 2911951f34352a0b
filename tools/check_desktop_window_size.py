#!/usr/bin/env python3
"""Checks the size the desktop window opens at, under virtual X servers (Xvfb) of several
sizes: without --screen it is 3:4, 85% of the display's height (no window manager, so the
whole display is usable), at least 240 x 320 and within the display; --screen sets it exactly;
--platform keeps the handheld's 240 x 320; a display too small for any window ends the program
with the reason. At the two common sizes the window, cut from an `import -window root` shot,
must also equal the headless program's screen at that size (a page drawn, not an empty
window). Shots go to OUT_DIR (kept for a look).

Usage: tools/check_desktop_window_size.py --program PATH [--out OUT_DIR]
Exits 0 when every case holds, 1 otherwise; 77 (skipped) when Xvfb, xdotool or ImageMagick is
not installed.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_desktop import (SKIPPED, checklist, program_window, shoot,  # noqa: E402
                          start_server, window_geometry, xvfb_check_options)
from small_pdf import assemble_pdf  # noqa: E402


# (display, extra arguments, the window's expected size or None when no window may open,
#  whether the window must equal the headless screen of its size)
CASES = [
    ("1280x900", [], (573, 764), True),
    ("1920x1080", [], (687, 916), True),
    ("1920x1080", ["--screen", "300x400"], (300, 400), False),
    ("1920x1080", ["--platform", "smartphone"], (240, 320), False),
    ("200x240", [], (180, 240), False),
    ("10x12", [], None, False),
]


def text_pdf():
    """A page of text at a size a reader reads: a heading and a paragraph in Helvetica."""
    lines = ["A page read at a desktop size", ""] + [
        "Line %d of a paragraph that a reader reads without a zoom." % n for n in range(1, 25)]
    content = b"BT /F1 18 Tf 54 740 Td (%s) Tj /F1 12 Tf" % lines[0].encode()
    for line in lines[1:]:
        content += b" 0 -22 Td (%s) Tj" % line.encode()
    content += b" ET"
    return assemble_pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ])


def main():
    checked = xvfb_check_options(("Xvfb", "xdotool", "import", "compare"), "scryva-window-size-")
    if checked is None:
        return SKIPPED
    program, out = checked
    failures, expect = checklist()

    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "text.pdf")
        with open(pdf, "wb") as handle:
            handle.write(text_pdf())
        for display_size, extra, expected, compare_headless in CASES:
            name = " ".join([display_size] + extra)
            started = start_server(display_size)
            if started is None:
                expect("%s: Xvfb starts and names its display within 30 s" % name, False)
                continue
            server, display = started
            env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder,
                       ORVEX_SCRYVA_INSTANCE="check-size-%d" % os.getpid(), LANG="C")
            env.pop("SDL_VIDEODRIVER", None)
            viewer = None
            try:
                viewer = subprocess.Popen([program, pdf] + extra, env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                          text=True)
                if expected is None:
                    try:
                        _, said = viewer.communicate(timeout=30)
                    except subprocess.TimeoutExpired:
                        said = None
                    said_why = viewer.returncode == 1 and said is not None and "too small" in said
                    expect("%s: no window, and the reason said" % name, said_why,
                           "" if said_why else "exit %s: %s" % (viewer.returncode,
                                                                (said or "").strip()))
                    continue
                window = program_window(env)
                if window is None:
                    expect("%s: the program shows its window within 30 s" % name, False)
                    continue
                size = window_geometry(env, window)[2:]
                expect("%s: the window is %dx%d" % ((name,) + expected), size == expected,
                       "" if size == expected else "it is %dx%d" % size)
                if not compare_headless:
                    continue
                # The splash's and the first render's timers run out, as in the headless run.
                time.sleep(4.0)
                desktop = os.path.join(out, "%s-desktop.png" % display_size)
                shoot(env, window, desktop)
                script = os.path.join(folder, "wait.txt")
                with open(script, "w") as handle:
                    handle.write("wait 1500\n")
                headless = os.path.join(out, "%s-headless.png" % display_size)
                subprocess.run([program, "--headless", "--keyboard", pdf, "--screen",
                                "%dx%d" % expected, "--script", script, "--shot", headless],
                               env=env, capture_output=True, timeout=60)
                compared = subprocess.run(["compare", "-metric", "AE", desktop, headless,
                                           "null:"], capture_output=True, text=True)
                differing = compared.stderr.strip() or "?"
                same = compared.returncode == 0 and differing == "0"
                expect("%s: the window shows what the headless screen of its size shows" % name,
                       same, "" if same else "%s pixels differ" % differing)
            finally:
                if viewer is not None and viewer.poll() is None:
                    viewer.terminate()
                    viewer.wait(timeout=30)
                server.terminate()
                server.wait(timeout=30)
    print("shots in %s" % out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
