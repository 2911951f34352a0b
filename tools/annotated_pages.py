"""Finding the pages that carry annotations, through `scryva-tool pages` and `object`: the
corpus sweeps and the annotation benchmark draw the first page with an Annots entry."""

import re
import subprocess

ANNOTS = re.compile(rb"/Annots\s*(\[[^\]]*\]|\d+\s+\d+\s+R)")
REFERENCE = re.compile(rb"(\d+)\s+(\d+)\s+R")


def _run(command, timeout):
    try:
        done = subprocess.run(command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout if done.returncode == 0 else None


def _password(password):
    return ["--password", password] if password else []


def show_object(tool, path, number, generation, password="", timeout=20):
    """The object in PDF syntax (bytes), or None when it cannot be shown."""
    return _run([tool, "object", path, str(number), str(generation)] + _password(password),
                timeout)


def page_references(tool, path, password="", timeout=60):
    """(number, generation) of every page in order; [] when the pages cannot be listed."""
    out = _run([tool, "pages", path] + _password(password), timeout)
    pages = []
    for line in (out or b"").splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[0].isdigit():
            pages.append((int(fields[1]), int(fields[2])))
    return pages


def annotation_references(tool, path, page_text, password=""):
    """The references listed by a page's Annots (following an indirect array); None when the
    page has no Annots entry."""
    match = ANNOTS.search(page_text or b"")
    if not match:
        return None
    entry = match.group(1)
    if not entry.startswith(b"["):
        number, generation = REFERENCE.match(entry).groups()
        entry = show_object(tool, path, int(number), int(generation), password) or b""
    return [(int(n), int(g)) for n, g in REFERENCE.findall(entry)]


def first_annotated_page(tool, path, password="", limit=400):
    """(1-based page number, the page's annotation references) of the first page among the
    first `limit` whose Annots lists something; page 1 with [] when none does."""
    for index, (number, generation) in enumerate(page_references(tool, path, password)[:limit]):
        text = show_object(tool, path, number, generation, password)
        references = annotation_references(tool, path, text, password)
        if references:
            return index + 1, references
    return 1, []
