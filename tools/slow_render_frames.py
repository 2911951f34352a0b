"""What the user sees of a slow page while it draws in the desktop window under Xvfb and a
window manager (openbox): a page of stroked lines, as many as this machine's renderer draws
in several seconds (`slow_page_paths` times a draw first), drawn whole at Fit Screen, then
the window made smaller, Zoom In ('1'), a page turn onto it and a rotation.
After each, the window is read every ~70 ms until it shows what the headless program shows
after the same steps (the page whole), and every new frame is kept for a look.

- A resize or a zoom shows the old page stretched at once, and that preview stays until the
  new render has drawn as far: no frame holds less of the page (its pixels that are not
  white) than the frames before it, the page before the act and its preview. A window that
  turns white with a few strokes and fills in again fails, however briefly the preview
  showed before.
- A page turn or a rotation has nothing to stretch: the page shows as it draws, copy after
  copy, the first change early in the redraw and no wait between two changes longer than
  half of the whole redraw. The cadence is judged against the redraw's own length, never in
  seconds, so that it holds on a fast machine as on a loaded one. The program copies what
  it has drawn at most every half second: a page that drew whole in a second would show no
  more than two copies however well the program paced them, which is why the page is sized
  from a measured draw rather than given a fixed number of lines.

check_desktop_xvfb.py runs it; `frames_after`, `analyse` and `page_ink` are its parts.
"""

import concurrent.futures
import glob
import os
import subprocess
import tempfile
import time

import numpy

import check_large_page
import x11_requests
from xvfb_desktop import program_window, start_server, start_window_manager

SCREEN = "573x764"  # the desktop window on a 1280 x 900 display
SMALLER = (480, 640)  # the window after the resize
SAMPLE_S = 0.07
# Only a bound for a window that never shows the page whole, however loaded the machine.
LIMIT_S = 180.0
# The page is sized so that the renderer alone draws it in about REDRAW_S: many of the
# program's copies, half a second apart, fall within the redraw. The bounds keep the file
# and the program's recording of it small on a fast machine, and the page densely drawn on
# a slow one (the sanitized program, a loaded machine).
REDRAW_S = 8.0
MEASURED_PATHS = 30000
MEASURED_DRAWS = 3
MIN_PATHS = 30000
MAX_PATHS = 1500000
# The program copies what it has drawn into the window no sooner than half a second after
# its last copy, and on a loaded machine a copy and its showing take a while more. A redraw
# shorter than JUDGED_COPIES such intervals shows too few copies for their cadence to be
# judged (the machine grew quieter after the draw was measured): the page is made longer,
# at most ATTEMPTS times in all.
COPY_INTERVAL_S = 0.5
JUDGED_COPIES = 7
ATTEMPTS = 3
DESK_GREY = (127, 127, 127)
# The share of the page a frame may hold less than one before it: the page before the act,
# its stretched preview and the new sharp page all cover the densely drawn page, a white page
# with a few strokes does not.
INK_TOLERANCE = 0.1


def scattered_lines(width, height, paths):
    """Short stroked lines strewn evenly over the whole page in the order they are drawn (a
    low-discrepancy sequence), the colour changing every thousand: from its first copies on,
    a render has drawn a few lines everywhere and the page is white between them. Drawn
    whole, they cover the page several times over."""
    parts = [b"0.6 w "]
    for i in range(paths):
        if i % 1000 == 0:
            parts.append(b"%.2f %.2f %.2f RG " % ((i // 1000 * 37 % 100) / 100,
                                                   (i // 1000 * 11 % 100) / 100,
                                                   (i // 1000 * 71 % 100) / 100))
        x = (i * 0.7548776662) % 1 * width
        y = (i * 0.5698402910) % 1 * height
        dx, dy = (6, 1) if i % 2 else (1, 6)
        parts.append(b"%.1f %.1f m %.1f %.1f l S " % (x, y, x + dx, y + dy))
    return b"".join(parts)


def slow_pdf(path, paths, width=400, height=520):
    """Page 1 draws for seconds; page 2 is blank, to turn away to."""
    check_large_page.write_pdf(path, width, height, scattered_lines(width, height, paths), 1)


def slow_page_paths(tool, folder):
    """How many lines the slow page has: MEASURED_PATHS, scaled by how many times longer than
    their fastest of MEASURED_DRAWS draws by `tool` (scryva-tool, built as the program is)
    REDRAW_S is, within MIN_PATHS and MAX_PATHS. (paths, the fastest draw in seconds)."""
    pdf = os.path.join(folder, "measured.pdf")
    slow_pdf(pdf, MEASURED_PATHS)
    picture = os.path.join(folder, "measured.png")
    draws = []
    for _ in range(MEASURED_DRAWS):
        started = time.monotonic()
        subprocess.run([tool, "render", pdf, "1", "--dpi", "72", "-o", picture],
                       capture_output=True, check=True, timeout=600)
        draws.append(time.monotonic() - started)
    # The fastest draw is the machine at its quietest, the longest redraw the window may see.
    fastest = max(min(draws), 1e-3)
    paths = int(MEASURED_PATHS * REDRAW_S / fastest)
    return max(MIN_PATHS, min(MAX_PATHS, paths)), fastest


def document_area(width, height):
    """The part of a window of `width` x `height` that shows pages: below the title, above the
    scroll bar, the toolbar and the soft keys, left of the vertical scroll bar."""
    return 0, 30, width - 16, height - 100


def window_size(env, window):
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                           capture_output=True, text=True, timeout=30).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def rgb(frame, rect):
    """A frame read from the server (rows of BGRX pixels) as rows of RGB."""
    _, _, width, height = rect
    return numpy.frombuffer(frame, dtype=numpy.uint8).reshape(height, width, 4)[:, :, 2::-1]


def headless_frames(program, pdf, screen, script, steps, rect, folder):
    """The document area `rect` of the headless program's screen at the end of each of
    `steps`, as rows of RGB, from one run of `script`, which shoots each step's screen as
    "headless-STEP": {step: frame, or None when it wrote no screen}. Its files go to
    `folder`."""
    script_file = os.path.join(folder, "headless.txt")
    with open(script_file, "w") as handle:
        handle.write("\n".join(script) + "\n")
    # The named shots go beside the end's.
    subprocess.run([program, "--headless", "--keyboard", pdf, "--screen", screen, "--script",
                    script_file, "--shot", os.path.join(folder, "headless-end.png")],
                   capture_output=True, timeout=1800)
    return {step: png_area(os.path.join(folder, "headless-%s.png" % step), rect)
            for step in steps}


def png_area(shot, rect):
    """The area `rect` of the PNG `shot` as rows of RGB, or None when there is no such file."""
    if not os.path.exists(shot):
        return None
    raw = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True, timeout=60).stdout
    # The screen's size is the PNG's (a resize in the script changes it).
    with open(shot, "rb") as handle:
        header = handle.read(24)
    width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
    x, y, w, h = rect
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(height, width, 3)[y:y + h, x:x + w]


def page_ink(frame):
    """The share of the page's pixels (all but the desk's grey around it) that are drawn, not
    white: how much of the page the frame holds."""
    page = numpy.any(frame != DESK_GREY, axis=2)
    drawn = numpy.any(frame != 255, axis=2) & page
    return float(drawn.sum()) / max(1, int(page.sum()))


def frames_after(pixels, act, whole, out=None, name=""):
    """Runs `act`, then reads the window until it shows the frame `whole` (rows of RGB): the
    times (seconds after `act` began) at which it changed, whether it came to `whole` within
    LIMIT_S, the changed frames and the frame before `act` (rows of RGB). With `out`, every
    new frame is kept there, named after `name`, for a look."""
    last = pixels.read()
    before = rgb(last, pixels.rect)
    changes = []
    frames = []
    started = time.monotonic()
    act()
    while time.monotonic() - started < LIMIT_S:
        time.sleep(SAMPLE_S)
        now = pixels.read()
        at = time.monotonic()
        if now == last:
            continue
        last = now
        frame = rgb(now, pixels.rect)
        changes.append(at - started)
        frames.append(frame)
        if out is not None:
            keep_frame(out, name, len(changes), frame)
        if numpy.array_equal(frame, whole):
            return changes, True, frames, before
    return changes, False, frames, before


def comes_to(pixels, frame):
    """Whether the window shows `frame` (rows of RGB) within LIMIT_S, at once included: the
    window may have drawn the page whole before the headless program has."""
    started = time.monotonic()
    while True:
        if numpy.array_equal(rgb(pixels.read(), pixels.rect), frame):
            return True
        if time.monotonic() - started >= LIMIT_S:
            return False
        time.sleep(SAMPLE_S)


def keep_frame(out, name, number, frame):
    """The frame as a PNG for a look (through ImageMagick)."""
    height, width, _ = frame.shape
    path = os.path.join(out, "slow-%s-%02d.png" % (name, number))
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "rgb:-", path],
                   input=numpy.ascontiguousarray(frame).tobytes(), check=False, timeout=30)


def analyse(changes):
    """(first change, number of changes, longest gap between changes, last change) in
    seconds, or None without a change."""
    if not changes:
        return None
    gaps = [b - a for a, b in zip(changes, changes[1:])]
    return changes[0], len(changes), max(gaps, default=0.0), changes[-1]


def check_preview(name, frames, before, expect):
    """A resize or a zoom: the page before it shows stretched at once, and that preview stays
    until the new pixels are drawn as far: no frame holds less of the page than the frames
    before it, the page before the act among them (the preview may show for less than a
    sample's time before a fault overwrites it)."""
    inks = [page_ink(frame) for frame in [before] + frames]
    # The frame that falls furthest below the fullest one before it.
    drop, worst = min(((inks[n] - max(inks[:n]), n) for n in range(1, len(inks))),
                      default=(0.0, 0))
    fullest = inks[worst] - drop
    expect("%s: no frame holds less of the page than the frames before it" % name,
           inks[worst] >= (1 - INK_TOLERANCE) * fullest,
           "share of the page drawn before the act, then per frame: %s; frame %d holds %.2f "
           "after %.2f" % (" ".join("%.2f" % ink for ink in inks), worst, inks[worst], fullest))


def check_cadence(name, figures, expect):
    """A page turn or a rotation: the page shows as it draws, judged in frames and against the
    redraw's own length."""
    first, count, gap, last = figures
    detail = ("first change %.2f s, %d frames, longest gap %.2f s, whole at %.2f s"
              % figures)
    redraw = max(last - first, 1e-9)
    expect("%s: the window changes early in the redraw" % name, first <= last / 4,
           "%s; the first change at %.0f%% of it" % (detail, 100 * first / max(last, 1e-9)))
    # The white page, a partial copy, the whole page. How many copies fall between depends
    # on how fast this machine draws: the gap check below holds the cadence for the rest.
    expect("%s: partial copies show while the page draws" % name, count >= 3, detail)
    expect("%s: no wait between two changes is longer than half the redraw" % name,
           gap <= redraw / 2, "%s; the longest gap is %.0f%% of the redraw's %.2f s"
           % (detail, 100 * gap / redraw, redraw))


def headless_script(cases):
    """The headless program's script through every step of `cases` (after the start), each
    step given time to draw the page whole and its screen shot as "headless-STEP": (lines,
    the steps in order)."""
    settle = "wait 30000"
    lines = []
    steps = []

    def step(name, step_lines):
        lines.extend(step_lines + [settle, "shot headless-" + name])
        steps.append(name)

    step("start", [])
    for name, (_, act_lines), before, _ in cases:
        for number, (_, step_lines) in enumerate(before):
            step("%s-before-%d" % (name, number), step_lines)
        step(name, act_lines)
    return lines, steps


def check_case(name, changes, whole, frames, before_act, preview, expect):
    """One case's figures and checks; its figures (see `analyse`)."""
    figures = analyse(changes)
    if figures is None:
        expect("%s: the window changes" % name, False, "it never did")
        return None
    print("slow page, %s: first change %.2f s, %d frames, longest gap %.2f s, whole at %.2f s"
          % ((name,) + figures))
    expect("%s: the window comes to show the page whole, as the headless program does" % name,
           whole, "%d frames in %.0f s" % (len(frames), LIMIT_S))
    if preview:
        check_preview(name, frames, before_act, expect)
    else:
        check_cadence(name, figures, expect)
    return figures


def check_slow_page(program, tool, out, expect):
    """The four cases on a display of their own, under openbox, on a page that `tool` (the
    scryva-tool built with the program) draws in about REDRAW_S: a sanitized build, or a
    loaded machine, draws fewer lines in the same seconds. A page turn or a rotation that
    still redrew in less than JUDGED_COPIES of the program's copy intervals (the machine
    grew quieter after the draw was measured) cannot show its cadence: the cases run again
    on a page made as much longer as the window's redraw fell short, up to ATTEMPTS times,
    and the last run is judged."""
    with tempfile.TemporaryDirectory() as folder:
        paths, measured = slow_page_paths(tool, folder)
        print("slow page: %d lines (the renderer drew %d in %.2f s)"
              % (paths, MEASURED_PATHS, measured))
        for attempt in range(1, ATTEMPTS + 1):
            verdicts = []
            redraws = watch_slow_page(program, folder, paths, out,
                                      lambda *verdict: verdicts.append(verdict))
            shortest = min(redraws, default=None)
            if (attempt == ATTEMPTS or paths >= MAX_PATHS or shortest is None or
                    shortest >= JUDGED_COPIES * COPY_INTERVAL_S):
                break
            # More than in proportion: the time to the first copy does not grow with the page.
            paths = min(MAX_PATHS, int(paths * 1.5 * REDRAW_S / max(shortest, SAMPLE_S)))
            print("slow page: a redraw of %.2f s is too short for the program's copies, "
                  "%.1f s apart, to show; again with %d lines" % (shortest, COPY_INTERVAL_S,
                                                                   paths))
        for verdict in verdicts:
            expect(*verdict)


def watch_slow_page(program, folder, paths, out, expect):
    """The four cases on a page of `paths` lines in `folder`: how long each page turn or
    rotation took to show the page whole, in seconds."""
    redraws = []
    if out is not None:
        for kept in glob.glob(os.path.join(out, "slow-*.png")):
            os.remove(kept)  # an earlier run's frames
    pdf = os.path.join(folder, "slow.pdf")
    slow_pdf(pdf, paths)
    width, height = (int(v) for v in SCREEN.split("x"))
    started = start_server("%dx%d" % (width + 40, height + 40))
    if started is None:
        expect("Xvfb starts for the slow page", False)
        return redraws
    server, display = started
    env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder, LANG="C",
               ORVEX_SCRYVA_INSTANCE="check-xvfb-slow-%d" % os.getpid())
    env.pop("SDL_VIDEODRIVER", None)
    window = None

    def xdotool(*arguments):
        return lambda: subprocess.run(["xdotool"] + [str(a) for a in arguments], env=env,
                                      timeout=10, check=True)

    def key(digit):
        return xdotool("key", digit), ["key 0x%02x" % ord(digit), "type " + digit]

    def resize(size):
        def act():
            xdotool("windowsize", window, *size)()
        return act, ["resize %d %d" % size]

    # (name, the act with its headless lines, steps before it, whether the old pixels show
    # stretched first). The resize comes first, while the page is whole at Fit Screen, and
    # shrinks the window, so that the part of it read stays inside.
    cases = [("resize", resize(SMALLER), [], True), ("zoom", key("1"), [], True),
             ("page-turn", key("4"), [key("6")], False), ("rotation", key("9"), [], False)]
    rect = document_area(*SMALLER)
    processes = [server]
    try:
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            run = pool.submit(headless_frames, program, pdf, SCREEN, *headless_script(cases),
                              rect, folder)

            def frame_of(step):
                frame = run.result()[step]
                if frame is None:
                    expect("the headless program shows the slow page after %s" % step, False)
                return frame

            manager = start_window_manager(env)
            if manager is None:
                expect("openbox manages the slow page's display", False)
                return redraws
            processes.insert(0, manager)
            processes.insert(0, subprocess.Popen(
                [program, pdf, "--screen", SCREEN], env=env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL))
            window = program_window(env)
            if window is None:
                expect("the slow page's window shows within 30 s", False)
                return redraws
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env,
                           timeout=10)
            # The part read lies inside the window before and after the resize.
            pixels = x11_requests.WindowPixels(display, window, rect)
            # The page opens and draws whole first.
            start = frame_of("start")
            if start is None or not comes_to(pixels, start):
                expect("the slow page shows whole at the start", False)
                return redraws
            # The headless run, which draws the page once for each step, is over before the
            # first act: the window's redraws are timed on a machine that the check itself
            # does not load.
            run.result()
            for name, (act, _), before, preview in cases:
                ends = [frame_of("%s-before-%d" % (name, number))
                        for number in range(len(before))] + [frame_of(name)]
                if any(end is None for end in ends):
                    return redraws
                for (step, _), end in zip(before, ends):
                    frames_after(pixels, step, end)
                whole = ends[-1]
                figures = check_case(name, *frames_after(pixels, act, whole, out, name),
                                     preview, expect)
                if figures is not None and not preview:
                    redraws.append(figures[3])
                if name == "resize":
                    size = window_size(env, window)
                    expect("resize: the window takes its new size", size == SMALLER,
                           "%dx%d" % size)
    finally:
        for process in processes:
            process.terminate()
            process.wait(timeout=30)
    return redraws
