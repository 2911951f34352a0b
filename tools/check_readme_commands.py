#!/usr/bin/env python3
"""Checks that the README's list of developer-tool commands is the tool's own list.

The tool lists its commands in its usage text (`scryva-tool` with no arguments, lines
"  scryva-tool NAME ..."). The README names each command it documents as "`scryva-tool NAME"
at the start of a line of its command list. The check fails when the README names a command
the tool does not have, or misses one that it has.

Usage: tools/check_readme_commands.py --tool PATH [--readme README.md]
Exits 0 when both lists agree, 1 otherwise (naming each difference).
"""

import argparse
import os
import re
import subprocess
import sys

TOOL_LINE = re.compile(r"^\s+scryva-tool ([a-z][a-z0-9-]*)")
README_LINE = re.compile(r"^\s*[-*|]?\s*`scryva-tool ([a-z][a-z0-9-]*)")


def tool_commands(tool):
    run = subprocess.run([tool], capture_output=True, text=True)
    names = {m.group(1) for m in map(TOOL_LINE.match, run.stderr.splitlines()) if m}
    if not names:
        sys.exit("the tool printed no command list: %s" % run.stderr[:200])
    return names


def readme_commands(readme):
    with open(readme, encoding="utf-8") as handle:
        return {m.group(1) for m in map(README_LINE.match, handle) if m}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--readme", default=os.path.join(os.path.dirname(__file__), "..",
                                                         "README.md"))
    options = parser.parse_args()
    have, documented = tool_commands(options.tool), readme_commands(options.readme)
    for name in sorted(documented - have):
        print("README names `scryva-tool %s`, which the tool does not have" % name)
    for name in sorted(have - documented):
        print("README misses `scryva-tool %s`, which the tool has" % name)
    if have != documented:
        return 1
    print("README and tool agree on %d commands" % len(have))
    return 0


if __name__ == "__main__":
    sys.exit(main())
