"""Reading the one line on standard error that ends a failed `scryva-tool` command:

    error: cannot open FILE: REASON         the document did not open, REASON in the
                                            program's words (OPEN_REASONS)
    error: WHAT: WORDS (DOMAIN CODE)        anything else: what failed, the error in words
                                            and the engine's record of it
"""
import re

OPEN_REASONS = ("not found", "permission denied", "not a PDF", "damaged",
                "unsupported encryption", "wrong password", "needs a password", "out of memory")
# Where a password is needed the tool says how to give it.
PASSWORD_HINT = " (give it with --password)"
RECORD_LINE = re.compile(r"^error: (.*): ([^:()]*) \((\S+) (-?\d+)\)$")


def open_reason(line):
    """The reason of an open line ("not found", "needs a password"), or None for any other."""
    if not line.startswith("error: cannot open "):
        return None
    if line.endswith(PASSWORD_HINT):
        line = line[:-len(PASSWORD_HINT)]
    for reason in OPEN_REASONS:
        if line.endswith(": " + reason):
            return reason
    return None


def error_record(line):
    """(domain, code) of an error line that names the engine's record, or None."""
    match = RECORD_LINE.match(line)
    return (match.group(3), int(match.group(4))) if match else None


def is_error_line(line):
    """Whether the line is one of the two forms."""
    return open_reason(line) is not None or error_record(line) is not None
