"""What the checks of the desktop window under a virtual X server (Xvfb) share: the server
on a free display, the window manager, the program's window found and shot, the options and
the verdicts of a check, and a small PDF of tall pages to show.
"""

import argparse
import os
import select
import shutil
import subprocess
import tempfile
import time

from small_pdf import assemble_pdf

SKIPPED = 77  # a check's exit code when the tools it needs are not installed


def tall_pdf(pages):
    """Pages of 200 x 400 points, each with a coloured band at its own height and the word
    "band" above it."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for page in range(pages):
        content = (b"%.2f 0.3 %.2f rg 20 %d 160 60 re f 0 0 0 RG 4 w 10 10 180 380 re S "
                   b"BT /F1 20 Tf 30 %d Td (band) Tj ET" %
                   (page / pages, 1 - page / pages, 320 - page * 100, 390 - page * 100))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 400] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 3 0 R >> >> >>" % (len(objects) + 2))
        kids.append(b"%d 0 R" % len(objects))
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % pages
    return assemble_pdf(objects)


def start_server(screen="800x600"):
    """A virtual X server with one screen of the size `screen` ("WxH") on a free display, which
    it picks and names once it takes clients; it keeps its keyboard map when its last client
    leaves (-noreset). (server, display), or None when it named no display within 30 s."""
    reader, writer = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", screen + "x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(writer,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    number = b""
    deadline = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        if not select.select([reader], [], [], max(0.0, deadline - time.monotonic()))[0]:
            break
        piece = os.read(reader, 16)
        if not piece:
            break
        number += piece
    os.close(reader)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        return None
    return server, ":" + number.strip().decode()


def shoot(env, window, path):
    """The window's part of the screen, as the user sees it."""
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                           env=env, capture_output=True, text=True, timeout=30).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    crop = "%sx%s+%s+%s" % (values["WIDTH"], values["HEIGHT"], values["X"], values["Y"])
    subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", path],
                   env=env, check=True, timeout=30)


def suppress_system_library_leaks(env):
    """In the sanitized build, what the system libraries (X11, SDL) keep to the end is not our
    leak."""
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "lsan_system_libraries.supp")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                 "suppressions=" + suppressions]))


def checklist():
    """The names of the cases that failed, and the function that decides a case and prints
    it: expect(name, condition, detail shown beside it)."""
    failures = []

    def expect(name, condition, detail=""):
        print("%s: %s%s" % ("ok" if condition else "FAILED", name,
                            " (%s)" % detail if detail else ""))
        if not condition:
            failures.append(name)
    return failures, expect


def xvfb_check_options(tools, prefix, parser=None):
    """The --program and --out of a check under Xvfb (beside the options `parser` already
    has): (program, the shots' folder, made), or None after saying which of `tools` are not
    installed."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", default=None)
    options = parser.parse_args()
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed (tools/install-deps.sh installs xvfb, xdotool, x11-utils "
              "and imagemagick)" % ", ".join(missing))
        return None
    out = options.out or tempfile.mkdtemp(prefix=prefix)
    os.makedirs(out, exist_ok=True)
    return os.path.abspath(options.program), out


# Tools, View, Full Screen on the 240 x 320 window, as taps.
VIEW_FULL_SCREEN = ("40 306", "40 262", "130 282")


def program_window(env):
    """The program's window once it shows (its id), or None when none shows within 30 s."""
    try:
        return subprocess.run(["xdotool", "search", "--sync", "--name", "Orvex Scryva"],
                              env=env, capture_output=True, text=True,
                              timeout=30).stdout.split()[0]
    except (subprocess.TimeoutExpired, IndexError):
        return None


def window_geometry(env, window):
    """The window's place and size on the screen: (x, y, width, height)."""
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                           env=env, capture_output=True, text=True, timeout=30).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def start_window_manager(env):
    """openbox on the server of `env`, once it manages windows (it then names itself on the
    root window); None when it did not within 30 s."""
    manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        said = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                              capture_output=True, text=True, timeout=10).stdout
        if "window id" in said:
            return manager
        time.sleep(0.2)
    manager.kill()
    manager.wait()
    return None
