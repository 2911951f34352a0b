#!/usr/bin/env python3
"""Checks how the desktop program starts and ends, under SDL's dummy video driver:
- a good file shown headless prints nothing;
- exit codes: --help and --version 0 with their text on standard output, an unknown option 2
  with the usage, no display 1 with one line; a missing file still starts (exit 0 at its shot)
  with one line on standard error;
- without a display (no DISPLAY, no WAYLAND_DISPLAY, no driver chosen): one line naming the
  headless way and exit 1 at once, before the start could take the running program's part;
- help: Shift+F1 (the script's "help") starts the first xdg-open on PATH with the English
  help file in the help folder beside the program;
- settings: the recent file of one run is there in the next (the file under
  $XDG_CONFIG_HOME, or $HOME/.config when XDG_CONFIG_HOME is unset or relative); a settings
  folder that cannot be made costs one warning and never the start.

Usage: tools/check_desktop_start.py --program PATH
Exits 0 when every case holds, 1 otherwise.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import small_pdf  # noqa: E402

# A file the program opens: a run with a shot ends with 1 when its file does not open.
PDF = small_pdf.assemble_pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                              b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"])

failures = []


def run(program, args, env_changes, folder):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=folder,
               ORVEX_SCRYVA_INSTANCE="check-start-%d" % os.getpid())
    env.pop("XDG_CONFIG_HOME", None)
    for key, value in env_changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return subprocess.run([program] + args, env=env, capture_output=True, text=True,
                          timeout=120)


def start_and_end(program, args, folder):
    """Starts the program, lets it run a second and ends it as a desktop's log-out does
    (SIGTERM); its exit code and standard error. None when it had ended by itself."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=folder,
               ORVEX_SCRYVA_INSTANCE="check-start-%d" % os.getpid())
    process = subprocess.Popen([program] + args, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    try:
        process.wait(timeout=1.5)
        ended_early = True
    except subprocess.TimeoutExpired:
        ended_early = False
        process.terminate()
    _, stderr = process.communicate(timeout=30)
    return (None if ended_early else process.returncode), stderr


def errors(run_result):
    return run_result.stderr.splitlines()


def expect(name, condition, detail=""):
    print("%s: %s" % ("ok" if condition else "FAILED", name))
    if not condition:
        failures.append(name)
        if detail:
            print("  " + detail.replace("\n", "\n  "))


def check_quiet_start(program, folder, pdf):
    """A good file shown headless prints nothing: no chatter of the libraries under it (the
    font configuration's cache among them, which a new home does not have yet)."""
    shot = os.path.join(folder, "quiet.png")
    quiet = run(program, ["--headless", "--shot", shot, pdf], {}, folder)
    expect("a good file shown headless prints nothing",
           quiet.returncode == 0 and quiet.stdout == "" and quiet.stderr == "" and
           os.path.exists(shot), "exit %d\n%s%s" % (quiet.returncode, quiet.stdout, quiet.stderr))


def check_exit_codes(program, folder, pdf):
    help_run = run(program, ["--help"], {}, folder)
    expect("--help exits 0 with the usage", help_run.returncode == 0 and
           help_run.stdout.startswith("usage: orvex-scryva"), help_run.stderr)
    version = run(program, ["--version"], {}, folder)
    expect("--version exits 0 with the version", version.returncode == 0 and
           "Orvex Scryva" in version.stdout, version.stderr)
    unknown = run(program, ["--no-such-option", pdf], {}, folder)
    expect("an unknown option exits 2 with the usage", unknown.returncode == 2 and
           "usage: orvex-scryva" in unknown.stderr, unknown.stderr)
    no_display = run(program, [pdf], {"SDL_VIDEODRIVER": "no-such-driver"}, folder)
    expect("no display exits 1 with one line", no_display.returncode == 1 and
           len(errors(no_display)) == 1, no_display.stderr)
    # The viewer shows its error and waits for the user; the check ends it.
    fifo = os.path.join(folder, "pipe.pdf")
    os.mkfifo(fifo)
    for name, path, words in (("a missing file", os.path.join(folder, "missing.pdf"),
                               "cannot find"),
                              ("a named pipe", fifo, "not a regular file")):
        code, stderr = start_and_end(program, [path], folder)
        lines = stderr.splitlines()
        expect("%s starts the viewer, says so once and ends at SIGTERM with 0" % name,
               code == 0 and len(lines) == 1 and words in lines[0], stderr)


def check_no_display(program, folder, pdf):
    """Where no window can be opened (no X server, no Wayland compositor named, no driver
    chosen: a machine reached by ssh), the start says so in one line that names the headless
    way and ends with 1 at once, also while a program runs under the same instance name: it
    hands nothing over and never becomes the program later starts hand their files to."""
    base = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "no-display"),
                ORVEX_SCRYVA_INSTANCE="check-start-no-display-%d" % os.getpid())
    for variable in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        base.pop(variable, None)

    def start_without_display():
        """(exit code or None when it ran on, standard error)."""
        process = subprocess.Popen([program, pdf], env=base, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        try:
            _, stderr = process.communicate(timeout=20)
            return process.returncode, stderr
        except subprocess.TimeoutExpired:
            process.kill()
            _, stderr = process.communicate(timeout=30)
            return None, stderr

    code, stderr = start_without_display()
    lines = stderr.splitlines()
    expect("no display: one line naming --headless --shot OUT.png, exit 1",
           code == 1 and len(lines) == 1 and "--headless --shot OUT.png" in lines[0],
           "exit %s\n%s" % ("(still running after 20 s)" if code is None else code, stderr))
    settings = os.path.join(folder, "no-display", "orvex-scryva", "registry")
    running = subprocess.Popen([program], env=dict(base, SDL_VIDEODRIVER="dummy"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.5)  # until its main window exists and it listens
        code, stderr = start_without_display()
        expect("no display while a program runs: exit 1, nothing handed over",
               code == 1 and running.poll() is None, "exit %s\n%s" % (code, stderr))
        time.sleep(1.0)
    finally:
        running.terminate()
        running.wait(timeout=30)
    saved = open(settings, encoding="utf-8").read() if os.path.exists(settings) else ""
    expect("no display: the running program was given no file", os.path.basename(pdf) not in saved,
           saved)


def check_settings(program, folder, pdf):
    shot = os.path.join(folder, "shot.png")
    cases = [
        ("XDG_CONFIG_HOME set", {"XDG_CONFIG_HOME": os.path.join(folder, "config")},
         os.path.join(folder, "config", "orvex-scryva", "registry")),
        ("XDG_CONFIG_HOME unset", {}, os.path.join(folder, ".config", "orvex-scryva", "registry")),
        ("XDG_CONFIG_HOME relative", {"XDG_CONFIG_HOME": "relative/config"},
         os.path.join(folder, ".config", "orvex-scryva", "registry")),
    ]
    for name, env, path in cases:
        if os.path.exists(path):
            os.remove(path)
        first = run(program, [pdf, "--shot", shot], env, folder)
        saved = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        expect("%s: the settings are written to %s" % (name, path),
               first.returncode == 0 and os.path.basename(pdf) in saved, first.stderr)
        expect("%s: a first run starts the file browser at home" % name,
               '"InitialFileBrowserPath"=sz:"%s' % folder in saved, saved)
        # A second run, without a file, keeps the first one's recent file.
        second = run(program, ["--shot", shot], env, folder)
        kept = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        expect("%s: the next run keeps them" % name,
               second.returncode == 0 and os.path.basename(pdf) in kept, second.stderr)
    # A settings folder under a plain file can never be made, whoever runs the check.
    blocker = os.path.join(folder, "blocker")
    open(blocker, "w").close()
    unwritable = run(program, [pdf, "--shot", shot], {"XDG_CONFIG_HOME": blocker}, folder)
    warnings = [line for line in errors(unwritable) if "settings" in line]
    expect("an unwritable settings folder warns once and starts",
           unwritable.returncode == 0 and len(warnings) == 1 and os.path.exists(shot),
           unwritable.stderr)


def check_help(program, folder, pdf, help_folder=None):
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    heard = os.path.join(folder, "xdg-open.txt")
    fake = os.path.join(bin_dir, "xdg-open")
    with open(fake, "w") as handle:
        handle.write("#!/bin/sh\nprintf '%%s' \"$*\" > '%s'\n" % heard)
    os.chmod(fake, 0o755)
    script = os.path.join(folder, "help.txt")
    with open(script, "w") as handle:
        handle.write("wait 100\nhelp\nwait 300\n")
    run_result = run(program, [pdf, "--script", script, "--shot", os.path.join(folder, "h.png")],
                     {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""), "LANG": "C",
                      "LC_ALL": None, "LC_MESSAGES": None}, folder)
    if help_folder is None:
        help_folder = os.path.join(os.path.dirname(os.path.realpath(program)), "help")
    expected = os.path.join(help_folder, "OSNV0409.htm")
    got = open(heard).read() if os.path.exists(heard) else "(nothing)"
    expect("help starts xdg-open with %s" % expected,
           run_result.returncode == 0 and got == expected, "got %s\n%s" % (got, run_result.stderr))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        pdf = os.path.join(folder, "page.pdf")
        with open(pdf, "wb") as handle:
            handle.write(PDF)
        check_quiet_start(options.program, folder, pdf)
        check_exit_codes(options.program, folder, pdf)
        check_no_display(options.program, folder, pdf)
        check_settings(options.program, folder, pdf)
        check_help(options.program, folder, pdf)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
