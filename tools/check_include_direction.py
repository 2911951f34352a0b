#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own.

The engine's libraries stack (platform at the bottom, the application shell at the top), and so do
the folders of content/ and viewer/: a file may include its own layer and the layers below it,
never one above. Every offending #include line is printed with its file and line number.

Usage: check_include_direction.py [--root DIR]
"""

import argparse
import pathlib
import re
import sys

# Libraries from the bottom up. A library may include any library below it.
SUBSYSTEMS = ["platform", "runtime", "pdf", "raster", "colour", "fonts", "content", "document",
              "viewer", "app"]

# content/'s folders from the bottom up; content/README.md says why each stands where it does.
CONTENT_FOLDERS = ["operators", "functions", "paths", "marked", "resources", "display_list",
                   "records", "consumer", "replay", "text", "shading", "render"]

# viewer/'s folders from the bottom up; viewer/README.md says why each stands where it does.
VIEWER_FOLDERS = ["host", "strings", "session", "menus", "window", "document", "open", "layout",
                  "pages", "paint", "view", "navigation", "search", "commands", "input", "start"]

# The subsystems whose folders are layers of their own.
FOLDER_LAYERS = {"content": CONTENT_FOLDERS, "viewer": VIEWER_FOLDERS}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".cpp"}


def layer_of(parts, layers):
    """The rank of the first path component in layers, or None for a path outside them."""
    if parts and parts[0] in layers:
        return layers.index(parts[0])
    return None


def upward_includes(root):
    """Yields (file, line number, line, reason) for each include that reaches upward."""
    for subsystem in SUBSYSTEMS:
        directory = root / subsystem
        if not directory.is_dir():
            continue
        for path in sorted(directory.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            own = path.relative_to(root).parts
            own_rank = SUBSYSTEMS.index(subsystem)
            folders = FOLDER_LAYERS.get(subsystem)
            own_folder = layer_of(own[1:-1], folders) if folders else None
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = pathlib.PurePosixPath(match.group(1)).parts
                target_rank = layer_of(target, SUBSYSTEMS)
                if target_rank is None:
                    continue
                if target_rank > own_rank:
                    yield path, number, line, f"{subsystem}/ includes {target[0]}/, above it"
                elif folders and target[0] == subsystem:
                    target_folder = layer_of(target[1:-1], folders)
                    if own_folder is None or target_folder is None:
                        continue
                    if target_folder > own_folder:
                        yield (path, number, line,
                               f"{subsystem}/{own[1]}/ includes {subsystem}/{target[1]}/, above it")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent,
                        type=pathlib.Path, help="the source tree (default: this checkout)")
    args = parser.parse_args()
    root = args.root.resolve()
    faults = 0
    for path, number, line, reason in upward_includes(root):
        print(f"{path.relative_to(root)}:{number}: {line.strip()}  ({reason})")
        faults += 1
    if faults:
        print(f"{faults} include(s) reach above their own layer", file=sys.stderr)
        return 1
    print("every include reaches its own layer or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
