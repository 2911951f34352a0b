#!/usr/bin/env python3
"""Checks that the README's lists of developer-tool commands and program options are the
programs' own.

The tool lists its commands in its usage text (`scryva-tool` with no arguments, lines
"  scryva-tool NAME ..."). The README names each command it documents as "`scryva-tool NAME"
at the start of a line of its command list. The program lists its options in
`orvex-scryva --help` (lines "  --NAME ..."); the README names each as "- `--NAME" at the
start of a line of its option list. The check fails when the README names a command or option that
the program does not have, or misses one that it has.

Usage: tools/check_readme_commands.py --tool PATH [--program PATH] [--readme README.md]
Exits 0 when the lists agree, 1 otherwise (naming each difference).
"""

import argparse
import os
import re
import subprocess
import sys

TOOL_LINE = re.compile(r"^\s+scryva-tool ([a-z][a-z0-9-]*)")
README_TOOL_LINE = re.compile(r"^\s*[-*|]?\s*`scryva-tool ([a-z][a-z0-9-]*)")
PROGRAM_LINE = re.compile(r"^\s+(--[a-z][a-z0-9-]*)")
README_PROGRAM_LINE = re.compile(r"^- `(--[a-z][a-z0-9-]*)")


def listed(command, stream, pattern):
    run = subprocess.run(command, capture_output=True, text=True)
    text = run.stderr if stream == "stderr" else run.stdout
    names = {m.group(1) for m in map(pattern.match, text.splitlines()) if m}
    if not names:
        sys.exit("%s printed no list: %s" % (command[0], text[:200]))
    return names


def readme_names(readme, pattern):
    with open(readme, encoding="utf-8") as handle:
        return {m.group(1) for m in map(pattern.match, handle) if m}


def compare(have, documented, kind, owner, show):
    for name in sorted(documented - have):
        print("README names `%s`, which %s does not have" % (show(name), owner))
    for name in sorted(have - documented):
        print("README misses `%s`, which %s has" % (show(name), owner))
    if have != documented:
        return False
    print("README and %s agree on %d %s" % (owner, len(have), kind))
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--program", help="orvex-scryva, whose --help options are checked too")
    parser.add_argument("--readme", default=os.path.join(os.path.dirname(__file__), "..",
                                                         "README.md"))
    options = parser.parse_args()
    agree = compare(listed([options.tool], "stderr", TOOL_LINE),
                    readme_names(options.readme, README_TOOL_LINE), "commands", "the tool",
                    lambda name: "scryva-tool " + name)
    if options.program:
        agree &= compare(listed([options.program, "--help"], "stdout", PROGRAM_LINE),
                         readme_names(options.readme, README_PROGRAM_LINE), "options",
                         "the program", lambda name: name)
    return 0 if agree else 1


if __name__ == "__main__":
    sys.exit(main())
