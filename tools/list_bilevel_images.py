#!/usr/bin/env python3
"""Lists the JBIG2Decode and CCITTFaxDecode image streams of a PDF file, for tests and
benchmarks that compare the engine's decoders with other tools. Uses qpdf's JSON output.

One line per stream whose only filter is one of the two, tab-separated:
  OBJ FILTER GLOBALS_OBJ WIDTH HEIGHT K COLUMNS ROWS ENDOFLINE ENCODEDBYTEALIGN ENDOFBLOCK
  BLACKIS1 DAMAGEDROWSBEFOREERROR
GLOBALS_OBJ is 0 without JBIG2Globals; the CCITT fields are the DecodeParms values with their
defaults (booleans as 0/1)."""
import json
import subprocess
import sys


def main():
    path = sys.argv[1]
    out = subprocess.run(["qpdf", "--json", "--json-key=qpdf", path],
                         capture_output=True, check=False).stdout
    objects = json.loads(out)["qpdf"][1]

    def resolve(value):
        if isinstance(value, str) and value.endswith(" R"):
            entry = objects.get("obj:" + value, {})
            return entry.get("value", entry.get("stream", {}).get("dict"))
        return value

    for key, entry in objects.items():
        stream = entry.get("stream") if isinstance(entry, dict) else None
        if not stream:
            continue
        d = stream.get("dict", {})
        filters = resolve(d.get("/Filter"))
        if isinstance(filters, list):
            filters = [resolve(f) for f in filters]
            if len(filters) != 1:
                continue
            filters = filters[0]
        if filters not in ("/JBIG2Decode", "/CCITTFaxDecode"):
            continue
        parms = resolve(d.get("/DecodeParms")) or {}
        if isinstance(parms, list):
            parms = resolve(parms[0]) or {}
        get = lambda name, default: resolve(parms.get(name, default))
        globals_ref = parms.get("/JBIG2Globals")
        globals_obj = int(globals_ref.split()[0]) if isinstance(globals_ref, str) else 0
        flag = lambda name, default: 1 if get(name, default) is True else 0
        print("\t".join(str(v) for v in [
            int(key.split()[0].split(":")[1]), filters[1:], globals_obj,
            resolve(d.get("/Width", 0)), resolve(d.get("/Height", 0)),
            get("/K", 0), get("/Columns", 1728), get("/Rows", 0),
            flag("/EndOfLine", False), flag("/EncodedByteAlign", False),
            flag("/EndOfBlock", True), flag("/BlackIs1", False),
            get("/DamagedRowsBeforeError", 0)]))


if __name__ == "__main__":
    main()
