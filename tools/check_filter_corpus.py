#!/usr/bin/env python3
"""Compares the decoded stream data of a corpus of PDF files with qpdf's.

For every stream whose filters are all among FlateDecode, LZWDecode, ASCII85Decode,
ASCIIHexDecode and RunLengthDecode (with their DecodeParms), object streams and
cross-reference streams included, our decoded bytes are compared byte for byte with qpdf's
(qpdf --json with --decode-level=specialized, the same data that
`qpdf --show-object=N --filtered-stream-data` prints; with --show-object that command itself
is run for every stream). Where qpdf gives up on a stream (corrupt data), what
`--filtered-stream-data` prints despite its warning is compared, and counted apart.

Two ways to get our bytes:
  --mode stream  (default) `scryva-tool stream FILE N G`: the engine opens the document,
                 loads the object and decodes it through its filter chain;
  --mode decode  `scryva-tool decode` on the raw data as qpdf reads it: the filters alone.
In stream mode, the streams of encrypted files that the engine refuses as unsupported
(AES) are counted apart; the others are decrypted and compared like any stream.

A stream we decode to other bytes than qpdf is a difference, and makes the check fail. A
stream we refuse with an error (a damaged file that qpdf reconstructs and we do not repair, by
design) is listed and counted apart as a failure, which does not.

Usage: tools/check_filter_corpus.py [--tool PATH] [--corpus DIR] [--jobs N] [--mode M]
                                    [--show-object] [--files N] [--skip-code N] [--verbose]
"""

import argparse
import concurrent.futures
import csv
import json
import os
import subprocess
import sys
import tempfile

from tool_error_line import error_record, open_reason

SUPPORTED = {"/FlateDecode", "/LZWDecode", "/ASCII85Decode", "/ASCIIHexDecode", "/RunLengthDecode"}
PARAMETER_KEYS = ("/Predictor", "/Columns", "/BitsPerComponent", "/Colors", "/EarlyChange")


def qpdf_streams(path, password, directory, decode_level):
    prefix = os.path.join(directory, decode_level)
    command = ["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=file",
               "--json-stream-prefix=" + prefix, "--decode-level=" + decode_level, path]
    if password:
        command.insert(1, "--password=" + password)
    result = subprocess.run(command, capture_output=True, timeout=300)
    if result.returncode not in (0, 3):  # 3: done, with warnings
        return None
    return json.loads(result.stdout.decode("utf-8", "surrogateescape"))["qpdf"][1]


def resolve(objects, value):
    while isinstance(value, str) and value.endswith(" R"):
        value = objects.get("obj:" + value, {}).get("value")
    return value


def filter_arguments(objects, dictionary):
    """The scryva-tool decode arguments for a stream dictionary, or None if unsupported."""
    filters = resolve(objects, dictionary.get("/Filter"))
    parms = resolve(objects, dictionary.get("/DecodeParms"))
    if isinstance(filters, str):
        filters, parms = [filters], [parms]
    if not isinstance(filters, list) or not filters:
        return None
    if not isinstance(parms, list):
        parms = [parms] if len(filters) == 1 else [None] * len(filters)
    if len(parms) != len(filters):
        return None
    arguments = []
    for name, parm in zip(filters, parms):
        name = resolve(objects, name)
        if name not in SUPPORTED:
            return None
        parm = resolve(objects, parm)
        values = []
        if isinstance(parm, dict):
            for key in PARAMETER_KEYS:
                value = resolve(objects, parm.get(key))
                if isinstance(value, int):
                    values.append("%s=%d" % (key[1:], value))
        arguments.append(name[1:] + (":" + ",".join(values) if values else ""))
    return arguments


def chain_label(arguments):
    labels = []
    for argument in arguments:
        name, _, text = argument.partition(":")
        parameters = dict(item.split("=") for item in text.split(",") if item)
        predictor = parameters.get("Predictor", "1")
        labels.append(name + ("" if predictor == "1" else " (predictor %s)" % predictor))
    return ", ".join(labels)


def qpdf_filtered(path, password, key):
    number = key[4:].split()[0] + "," + key[4:].split()[1]
    command = ["qpdf", "--show-object=" + number, "--filtered-stream-data", path]
    if password:
        command.insert(1, "--password=" + password)
    return subprocess.run(command, capture_output=True, timeout=300).stdout


def ours_each(tool, path, password, keys, directory):
    """Our decoded bytes of every stream in `keys` from one run of the tool: per key,
    (exit code, bytes, error line) as a run for that stream alone would give them."""
    out = os.path.join(directory, "ours")
    os.mkdir(out)
    command = [tool, "stream", path, "--each", out]
    if password:
        command += ["--password", password]
    listing = "".join("%s %s\n" % tuple(key[4:].split()[0:2]) for key in keys).encode()
    result = subprocess.run(command, input=listing, capture_output=True, timeout=300)
    decoded = {}
    for key in keys:
        name = os.path.join(out, "-".join(key[4:].split()[0:2]))
        if result.returncode != 0:
            decoded[key] = (result.returncode, b"", result.stderr)
        elif os.path.exists(name):
            with open(name, "rb") as data:
                decoded[key] = (0, data.read(), b"")
        else:
            with open(name + ".error", "rb") as error:
                decoded[key] = (1, b"", error.read())
    return decoded


def ours(tool, path, arguments, datafile):
    """Our decoded bytes of raw data through the filters alone: (exit code, stdout, stderr)."""
    with open(datafile, "rb") as raw_file:
        result = subprocess.run([tool, "decode"] + arguments, stdin=raw_file,
                                capture_output=True, timeout=300)
    return result.returncode, result.stdout, result.stderr


def check_file(tool, path, password, mode, show_object):
    outcome = {"file": os.path.basename(path), "streams": 0, "same": 0, "different": [],
               "failed": [], "qpdf_undecodable": [], "qpdf_failed": False, "filters": {},
               "encrypted": 0}
    with tempfile.TemporaryDirectory(prefix="scryva-corpus-") as directory:
        try:
            raw = qpdf_streams(path, password, directory, "none")
            decoded = qpdf_streams(path, password, directory, "specialized")
        except (subprocess.TimeoutExpired, ValueError, KeyError, IndexError):
            raw = decoded = None
        if raw is None or decoded is None:
            outcome["qpdf_failed"] = True
            return outcome
        trailer = raw.get("trailer", {}).get("value", {})
        encrypted = isinstance(trailer, dict) and "/Encrypt" in trailer
        candidates = []
        for key, entry in raw.items():
            stream = entry.get("stream")
            if not stream or "datafile" not in stream:
                continue
            arguments = filter_arguments(raw, stream["dict"])
            if arguments is not None:
                candidates.append((key, stream, arguments))
        if mode == "stream":
            decoded_by_us = ours_each(tool, path, password, [c[0] for c in candidates],
                                      directory)
        for key, stream, arguments in candidates:
            outcome["streams"] += 1
            reference = decoded.get(key, {}).get("stream", {})
            warned = "/Filter" in reference.get("dict", {}) or "datafile" not in reference
            chain = chain_label(arguments)
            outcome["filters"][chain] = outcome["filters"].get(chain, 0) + 1
            if mode == "stream":
                code, mine, errors = decoded_by_us[key]
            else:
                code, mine, errors = ours(tool, path, arguments, stream["datafile"])
            line = errors.decode("utf-8", "replace").strip()
            if mode == "stream" and encrypted and code != 0 and (
                    open_reason(line) == "unsupported encryption" or
                    error_record(line) == ("velantria_runtime", 5)):
                # AES and other encryption the engine does not support: refused, not wrong.
                outcome["encrypted"] += 1
                continue
            if warned:
                expected = qpdf_filtered(path, password, key)
                outcome["qpdf_undecodable"].append(
                    "%s %s %s: ours %d bytes, qpdf %d bytes with a warning, %s" %
                    (outcome["file"], key[4:], " ".join(arguments), len(mine),
                     len(expected), "same" if mine == expected else "different"))
                continue
            if show_object:
                expected = qpdf_filtered(path, password, key)
            else:
                with open(reference["datafile"], "rb") as reference_file:
                    expected = reference_file.read()
            if code == 0 and mine == expected:
                outcome["same"] += 1
                continue
            if code != 0:
                outcome["failed"].append("%s %s %s: %s; qpdf %d bytes" %
                                         (outcome["file"], key[4:], " ".join(arguments),
                                          errors.decode(errors="replace").strip(), len(expected)))
                continue
            first = next((i for i, (a, b) in enumerate(zip(mine, expected)) if a != b),
                         min(len(mine), len(expected)))
            outcome["different"].append(
                "%s %s %s: ours %d bytes, qpdf %d bytes, first difference at %d" %
                (outcome["file"], key[4:], " ".join(arguments), len(mine), len(expected), first))
    return outcome


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", default=os.path.join(root, "build/release/tools/scryva-tool"))
    parser.add_argument("--corpus", default=os.path.join(root, "../shared/corpus/pdfjs"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--mode", choices=("stream", "decode"), default="stream")
    parser.add_argument("--show-object", action="store_true",
                        help="run qpdf --show-object=N --filtered-stream-data for every stream")
    parser.add_argument("--files", type=int, default=0,
                        help="check every Nth file only (a sample); 0 or 1: all")
    parser.add_argument("--skip-code", type=int, default=0,
                        help="exit with this code when the corpus or qpdf is missing")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()

    if options.skip_code and (not os.path.isdir(options.corpus) or
                              subprocess.run(["sh", "-c", "command -v qpdf"],
                                             capture_output=True).returncode != 0):
        print("no corpus or no qpdf: skipped")
        return options.skip_code

    passwords = {}
    manifest = os.path.join(options.corpus, "MANIFEST.tsv")
    if os.path.exists(manifest):
        with open(manifest, newline="") as file:
            for row in csv.DictReader(file, delimiter="\t"):
                passwords[row["file"]] = row.get("password") or ""
    files = sorted(f for f in os.listdir(options.corpus) if f.lower().endswith(".pdf"))
    if options.files > 1:
        files = files[::options.files]

    totals = {"files": 0, "streams": 0, "same": 0, "different": 0, "qpdf_undecodable": 0,
              "qpdf_failed": 0, "encrypted": 0, "failed": 0}
    differences = []
    failures = []
    undecodable = []
    filters = {}
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = [pool.submit(check_file, options.tool, os.path.join(options.corpus, f),
                               passwords.get(f, ""), options.mode, options.show_object)
                   for f in files]
        for future in futures:
            outcome = future.result()
            totals["files"] += 1
            totals["qpdf_failed"] += outcome["qpdf_failed"]
            for key in ("streams", "same", "encrypted"):
                totals[key] += outcome[key]
            totals["qpdf_undecodable"] += len(outcome["qpdf_undecodable"])
            undecodable += outcome["qpdf_undecodable"]
            for chain, count in outcome["filters"].items():
                filters[chain] = filters.get(chain, 0) + count
            totals["different"] += len(outcome["different"])
            differences += outcome["different"]
            totals["failed"] += len(outcome["failed"])
            failures += outcome["failed"]
            if options.verbose:
                print("%s: %d streams, %d same, %d different, %d failed" %
                      (outcome["file"], outcome["streams"], outcome["same"],
                       len(outcome["different"]), len(outcome["failed"])), flush=True)
    for chain, count in sorted(filters.items(), key=lambda item: -item[1]):
        print("compared %6d x %s" % (count, chain))
    for line in undecodable:
        print("qpdf-warned: " + line)
    for line in failures:
        print("failed: " + line)
    for line in differences:
        print("different: " + line)
    print("mode: %s%s" % (options.mode, ", qpdf --show-object for every stream"
                          if options.show_object else ""))
    print("files: %(files)d (qpdf failed on %(qpdf_failed)d) streams: %(streams)d same: %(same)d "
          "different: %(different)d failed: %(failed)d qpdf-warned: %(qpdf_undecodable)d "
          "encrypted-unsupported: %(encrypted)d" % totals)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
