#!/usr/bin/env python3
"""Sets `scryva-tool colour` beside the reference engine's `transicc` on the same colours.

Usage: tools/check_colour_reference.py --tool build/release/tools/scryva-tool FROM TO [--intent N]

FROM and TO are as for scryva-tool colour (gray, rgb, cmyk, srgb, lab or a profile file);
The reference has no profiles for the synthesised gray and rgb spaces: only cmyk, srgb, lab
and profile files can be compared.
Prints the largest difference and the worst input; exits 1 when it exceeds --tolerance
(default 2, in the tool's units). The built-in CMYK profile's two-point four-input table is
interpolated differently by the two engines (the tests compare it resampled), so cmyk
differs by design here.
"""
import argparse
import itertools
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILT_IN = {"srgb": os.path.join(ROOT, "colour/icc/data/srgb.icc"),
            "cmyk": os.path.join(ROOT, "colour/icc/data/cmyk.icc"),
            "lab": "*Lab"}
COMPONENTS = {"gray": 1, "rgb": 3, "cmyk": 4, "srgb": 3, "lab": 3}


def components_of(name):
    if name in COMPONENTS:
        return COMPONENTS[name]
    with open(name, "rb") as f:
        header = f.read(20)
    space = header[16:20]
    return {b"GRAY": 1, b"CMYK": 4}.get(space, 3)


def grid(name):
    n = components_of(name)
    if name == "lab":
        # L* 0 with chroma lies outside every device space; the engines clip it differently.
        return [(l, a, b) for l in (25, 50, 75, 100) for a in (-60, 0, 60) for b in (-60, 0, 60)]
    scale = 100 if n == 4 else 255
    steps = [round(scale * i / 4, 4) for i in range(5)]
    return list(itertools.product(steps, repeat=n))


def run(command, colours):
    text = "".join(" ".join(str(v) for v in c) + "\n" for c in colours)
    out = subprocess.run(command, input=text, capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        words = line.split()
        try:
            rows.append([float(w) for w in words])
        except ValueError:
            continue
    return [r for r in rows if r]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--intent", type=int, default=0)
    parser.add_argument("--tolerance", type=float, default=2.0)
    parser.add_argument("source")
    parser.add_argument("destination")
    args = parser.parse_args()
    profile = lambda name: BUILT_IN.get(name, name)
    for name in (args.source, args.destination):
        if name in ("gray", "rgb"):
            sys.exit("the reference has no profile for %s; write one from the device parameters" % name)
    colours = grid(args.source)
    ours = run([args.tool, "colour", args.source, args.destination, "--intent", str(args.intent)], colours)
    theirs = run(["transicc", "-i", profile(args.source), "-o", profile(args.destination),
                  "-t%d" % args.intent, "-b", "-c0", "-n"], colours)
    if len(ours) != len(colours) or len(theirs) != len(colours):
        sys.exit("expected %d results, got %d and %d" % (len(colours), len(ours), len(theirs)))
    worst, where = 0.0, None
    for colour, a, b in zip(colours, ours, theirs):
        for x, y in zip(a, b):
            if abs(x - y) > worst:
                worst, where = abs(x - y), (colour, a, b)
    print("%d colours, largest difference %.3f" % (len(colours), worst))
    if where:
        print("at %s: ours %s, reference %s" % where)
    return 1 if worst > args.tolerance else 0


if __name__ == "__main__":
    sys.exit(main())
