"""Answers of the reference tools, kept for the other test runs of one checkout.

The optimised and the sanitized flavours sweep the same corpus files with the same reference
tools (pdftotext, pdfinfo, mutool, qpdf), whose answers depend only on the file, the tool and
the sweep's own code. Where SCRYVA_REFERENCE_CACHE names a directory, an answer is kept there
under a key made of what was asked, the input files' sizes and times, each reference tool's
own, and the text of the script that asked; the second flavour then reads what the first one
ran instead of starting every reference tool again. Without the variable every call runs.
"""

import hashlib
import json
import os
import shutil
import tempfile


def _identity(path):
    """What tells one version of a file from another without reading it all."""
    try:
        status = os.stat(path)
    except (OSError, TypeError):
        return [path, None, None]
    return [path, status.st_size, status.st_mtime_ns]


def _digest(path):
    with open(path, "rb") as handle:
        return hashlib.sha256(handle.read()).hexdigest()


# Files up to this size are known by their bytes (a script written afresh into a temporary
# directory each time is the same script); larger ones by their size and time.
_SMALL_FILE = 256 * 1024


def _argument(argument):
    """A command's argument as it enters the key: a file it names by what the file holds."""
    if not isinstance(argument, str) or not os.path.isfile(argument):
        return argument
    if os.path.getsize(argument) <= _SMALL_FILE:
        return ["file", _digest(argument)]
    return ["file"] + _identity(argument)


def remember(question, inputs, tools, script, compute):
    """compute()'s answer to `question` (a JSON-able list) about the files `inputs`, asked with
    the programs `tools` by the code in `script`: from the cache when it holds it, else computed
    and kept. An answer with a None in it (a reference that timed out) is never kept, since it
    may not happen again."""
    directory = os.environ.get("SCRYVA_REFERENCE_CACHE")
    if not directory:
        return compute()
    key = json.dumps([question, [_identity(p) for p in inputs],
                      [_identity(shutil.which(t)) for t in tools], _digest(script)])
    name = os.path.join(directory, hashlib.sha256(key.encode()).hexdigest() + ".json")
    try:
        with open(name, encoding="utf-8") as handle:
            kept = json.load(handle)
        if kept["key"] == key:
            return kept["answer"]
    except (OSError, ValueError, KeyError):
        pass
    answer = compute()
    if answer is None or (isinstance(answer, (list, tuple)) and None in answer):
        return answer
    os.makedirs(directory, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=directory, suffix=".part")
    with os.fdopen(handle, "w", encoding="utf-8") as out:
        json.dump({"key": key, "answer": answer}, out)
    os.replace(temporary, name)
    return answer


# Corpus files on which a reference tool runs until it is stopped, however long it is given:
# (file name, tool) -> why. Asking it costs the whole time limit in every sweep of every
# flavour, and a timed-out answer is never kept, so it is asked with no time at all: the
# answer is the same timeout, at once.
NEVER_ENDS = {
    ("bomb_giant.pdf", "pdftotext"): "a decompression bomb, inflated to its end",
    ("bomb_giant.pdf", "mutool"): "a decompression bomb, inflated to its end",
    ("poppler-67295-0.pdf", "mutool"): "its page tree says /Count 9999999999, and mutool "
                                       "walks every one of those pages",
}


def time_limit(command, timeout):
    """The time to give a reference tool's command: none where it is known never to end."""
    tool = os.path.basename(command[0])
    if any((os.path.basename(a), tool) in NEVER_ENDS for a in command[1:] if isinstance(a, str)):
        return 0
    return timeout


def run(runner, command, *arguments):
    """runner(command, *arguments) for a reference tool's command, kept under the command (each
    file it names known by its bytes or its size and time) and the script that runs it. The
    other arguments (a time limit) do not enter the key: an answer that came is the answer."""
    script = runner.__code__.co_filename
    if arguments:
        arguments = (time_limit(command, arguments[0]),) + arguments[1:]
    return remember(["run", [_argument(a) for a in command]], [],
                    [command[0]], script, lambda: runner(command, *arguments))
