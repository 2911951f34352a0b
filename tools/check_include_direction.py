#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own.

The engine's libraries stack (platform at the bottom, the application shell at the top), and so do
the folders of content/ and viewer/: a file may include its own layer and the layers below it,
never one above. In viewer/ every source file sits in one of those folders, and no two files
include each other (one's header in the other's file and back). Every offending #include line is
printed with its file and line number.

Usage: check_include_direction.py [--root DIR]
"""

import argparse
import itertools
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
# Subsystems held to more: every file in a layer folder, and no pair of files that include each
# other, so that each folder's files can also be read one after another.
STRICT_SUBSYSTEMS = {"viewer"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".cpp"}


def layer_of(parts, layers):
    """The rank of the first path component in layers, or None for a path outside them."""
    if parts and parts[0] in layers:
        return layers.index(parts[0])
    return None


def source_files(root, subsystem):
    """The subsystem's .h and .cpp files, in name order."""
    directory = root / subsystem
    if not directory.is_dir():
        return []
    return [path for path in sorted(directory.rglob("*"))
            if path.suffix in SOURCE_SUFFIXES and path.is_file()]


def includes_of(path):
    """Yields (line number, line, included path parts) for each quoted include of the file."""
    lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match:
            yield number, line, pathlib.PurePosixPath(match.group(1)).parts


def upward_includes(root):
    """Yields (file, line number, line, reason) for each include that reaches upward."""
    for subsystem in SUBSYSTEMS:
        for path in source_files(root, subsystem):
            own = path.relative_to(root).parts
            own_rank = SUBSYSTEMS.index(subsystem)
            folders = FOLDER_LAYERS.get(subsystem)
            own_folder = layer_of(own[1:-1], folders) if folders else None
            for number, line, target in includes_of(path):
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


def unit_of(parts):
    """A header and its source file are one unit: the path without its suffix."""
    return str(pathlib.PurePosixPath(*parts).with_suffix(""))


def strict_layering_faults(root):
    """Yields (file, line number, line, reason) for the strict subsystems' files outside their
    layer folders and for each include that closes a pair of files including each other."""
    for subsystem in sorted(STRICT_SUBSYSTEMS):
        folders = FOLDER_LAYERS[subsystem]
        included_by = {}
        for path in source_files(root, subsystem):
            own = path.relative_to(root).parts
            if layer_of(own[1:-1], folders) is None:
                yield path, 1, "", f"sits in none of {subsystem}/'s layer folders"
            own_unit = unit_of(own)
            for number, line, target in includes_of(path):
                target_unit = unit_of(target)
                if target[0] != subsystem or target_unit == own_unit:
                    continue
                included_by.setdefault((own_unit, target_unit), (path, number, line))
        for (unit, target_unit), (path, number, line) in sorted(included_by.items()):
            if unit < target_unit and (target_unit, unit) in included_by:
                yield path, number, line, f"{target_unit} includes {unit} too"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent,
                        type=pathlib.Path, help="the source tree (default: this checkout)")
    args = parser.parse_args()
    root = args.root.resolve()
    faults = 0
    faults_found = itertools.chain(upward_includes(root), strict_layering_faults(root))
    for path, number, line, reason in faults_found:
        print(f"{path.relative_to(root)}:{number}: {line.strip()}  ({reason})")
        faults += 1
    if faults:
        print(f"{faults} include(s) or file(s) break the layers", file=sys.stderr)
        return 1
    print("every include reaches its own layer or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
