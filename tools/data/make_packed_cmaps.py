#!/usr/bin/env python3
"""Packs the built-in CMaps from poppler-data's CMap text into the engine's packed form.

Writes fonts/data/packed_cmaps_<collection>.bin (the packed streams of one collection, one
after another), fonts/data/packed_cmaps.txt (one line per CMap: collection index, name,
offset, length) and fonts/data/packed_cmap_keywords.txt (the 64 keywords the stream's keyword
records index). Run with the poppler-data package installed:

    tools/data/make_packed_cmaps.py [--source /usr/share/poppler/cMap] [--out fonts/data]

The stream is read most significant bit first. Records: 2-bit kind; 0 end; 1 literal run
(8-bit count, bytes); 2 keyword (6-bit index); 3 block header (hex-destination flag, range
flag, 8-bit line count), followed by that many lines. A line: a state-change flag and the
changes (2-bit selector, 3-bit operation, until selector 0), the code delta, the destination
delta (magnitude and sign) or raw destination bytes, and the range extent.
"""

import argparse
import os
import re
import sys

COLLECTIONS = [
    (1, "Adobe-Japan1", "japan1", [
        "83pv-RKSJ-H", "90ms-RKSJ-H", "90ms-RKSJ-V", "90msp-RKSJ-H", "90msp-RKSJ-V",
        "90pv-RKSJ-H", "Add-RKSJ-H", "Add-RKSJ-V", "Adobe-Japan1-UCS2", "EUC-H", "EUC-V",
        "Ext-RKSJ-H", "Ext-RKSJ-V", "H", "V", "UniJIS-UCS2-H", "UniJIS-UCS2-V",
        "UniJIS-UCS2-HW-H", "UniJIS-UCS2-HW-V", "UniJIS-UTF16-H", "UniJIS-UTF16-V"]),
    (2, "Adobe-GB1", "gb1", [
        "Adobe-GB1-UCS2", "GB-EUC-H", "GB-EUC-V", "GBK-EUC-H", "GBK-EUC-V", "GBK2K-H",
        "GBK2K-V", "GBKp-EUC-H", "GBKp-EUC-V", "GBT-EUC-H", "GBT-EUC-V", "GBpc-EUC-H",
        "GBpc-EUC-V", "UniGB-UCS2-H", "UniGB-UCS2-V", "UniGB-UTF16-H", "UniGB-UTF16-V"]),
    (3, "Adobe-CNS1", "cns1", [
        "Adobe-CNS1-UCS2", "B5pc-H", "B5pc-V", "CNS-EUC-H", "CNS-EUC-V", "ETHK-B5-H",
        "ETHK-B5-V", "ETen-B5-H", "ETen-B5-V", "ETenms-B5-H", "ETenms-B5-V", "HKdla-B5-H",
        "HKdla-B5-V", "HKdlb-B5-H", "HKdlb-B5-V", "HKgccs-B5-H", "HKgccs-B5-V", "HKm314-B5-H",
        "HKm314-B5-V", "HKm471-B5-H", "HKm471-B5-V", "HKscs-B5-H", "HKscs-B5-V",
        "UniCNS-UCS2-H", "UniCNS-UCS2-V", "UniCNS-UTF16-H", "UniCNS-UTF16-V"]),
    (4, "Adobe-Korea1", "korea1", [
        "Adobe-Korea1-UCS2", "KSC-EUC-H", "KSC-EUC-V", "KSCms-UHC-H", "KSCms-UHC-HW-H",
        "KSCms-UHC-HW-V", "KSCms-UHC-V", "KSCpc-EUC-H", "UniKS-UCS2-H", "UniKS-UCS2-V",
        "UniKS-UTF16-H", "UniKS-UTF16-V"]),
]

# Indexes 0-3 are followed by one newline, 4-7 by two, the rest by none.
KEYWORDS = [
    "begincidrange", "begincidchar", "beginbfchar", "beginbfrange",
    "endcidrange", "endcidchar", "endbfchar", "endbfrange",
    "begincodespacerange", "endcodespacerange", "beginnotdefrange", "endnotdefrange",
    "beginnotdefchar", "endnotdefchar", "usecmap", "def", "begin", "end", "dict", "dup",
    "findresource", "defineresource", "pop", "begincmap", "endcmap", "currentdict",
    "/CIDInit", "/ProcSet", "/CIDSystemInfo", "/Registry", "/Ordering", "/Supplement",
    "/CMapName", "/CMapVersion", "/CMapType", "/XUID", "/WMode", "/CMap", "(Adobe)",
    "(Japan1)", "(GB1)", "(CNS1)", "(Korea1)", "/UIDOffset", "/CIDCount", "CMapName",
    "CIDSystemInfo", "0", "1", "2", "3", "4", "5", "6", "7", "12", "100", "10", "/Identity",
    "(Adobe_Japan1_UCS2)", "(Adobe_GB1_UCS2)", "(Adobe_CNS1_UCS2)", "(Adobe_Korea1_UCS2)",
    "/Adobe",
]
assert len(KEYWORDS) == 64 and len(set(KEYWORDS)) == 64

BLOCKS = {
    # begin keyword: (end keyword, range flag, hex-destination flag)
    "begincidrange": ("endcidrange", True, False),
    "begincidchar": ("endcidchar", False, False),
    "beginbfchar": ("endbfchar", False, True),
    "beginbfrange": ("endbfrange", True, True),
    "beginnotdefrange": ("endnotdefrange", True, False),
    "beginnotdefchar": ("endnotdefchar", False, False),
}

TOKEN = re.compile(rb"%[^\r\n]*|\s+|<[0-9A-Fa-f\s]*>|\([^)]*\)|\[|\]|/[^\s/<>\[\]()%]*|[^\s/<>\[\]()%]+")


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def data(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def tokens(text):
    for match in TOKEN.finditer(text):
        token = match.group(0)
        if token[:1] == b"%" or token.isspace():
            continue
        yield token.decode("latin-1")


def hex_bytes(token):
    digits = re.sub(r"\s", "", token[1:-1])
    if len(digits) % 2:
        digits += "0"
    return bytes.fromhex(digits)


def is_hex(token):
    return token.startswith("<") and token.endswith(">")


def is_int(token):
    return re.fullmatch(r"-?\d+", token) is not None


class Packer:
    def __init__(self):
        self.out = BitWriter()
        self.literal = ""

    def flush_literal(self):
        text = self.literal.encode("latin-1")
        while text:
            run, text = text[:255], text[255:]
            self.out.put(1, 2)
            self.out.put(len(run), 8)
            for byte in run:
                self.out.put(byte, 8)
        self.literal = ""

    def token(self, token):
        if token in KEYWORDS:
            self.flush_literal()
            self.out.put(2, 2)
            self.out.put(KEYWORDS.index(token), 6)
        else:
            self.literal += " " + token

    def block(self, begin, entries):
        """Line records for a block, or None when an entry does not fit the line form."""
        end, ranged, hexdest = BLOCKS[begin]
        width = 3 if ranged else 2
        if len(entries) % width or len(entries) // width > 255:
            return False
        lines = []
        for i in range(0, len(entries), width):
            group = entries[i:i + width]
            if not all(is_hex(t) for t in group[:-1]):
                return False
            low = hex_bytes(group[0])
            if not 1 <= len(low) <= 4:
                return False
            high = hex_bytes(group[1]) if ranged else low
            if len(high) != len(low):
                return False
            dest = group[-1]
            if hexdest:
                if not is_hex(dest):
                    return False
                dest = hex_bytes(dest)
                if len(dest) == 0 or len(dest) > 31:
                    return False
            else:
                if not is_int(dest) or not 0 <= int(dest) < 2**31:
                    return False
                dest = int(dest)
            lo = int.from_bytes(low, "big")
            hi = int.from_bytes(high, "big")
            if hi < lo:
                return False
            lines.append((len(low), lo, hi - lo, dest))
        self.token(str(len(lines)))
        self.token(begin)
        self.out.put(3, 2)
        self.out.put(1 if hexdest else 0, 1)
        self.out.put(1 if ranged else 0, 1)
        self.out.put(len(lines), 8)
        state = dict(q=0, k=0, wc=0, wr=0, wd=0, d=0, l=0)
        for line in lines:
            self.line(state, line, ranged, hexdest)
        self.token(end)
        return True

    def line(self, st, line, ranged, hexdest):
        k, lo, extent, dest = line
        changes = []
        if k != st["k"]:
            changes.append((1, 1, k - 1, 2))
            st["k"] = k
        if lo < st["q"]:
            changes.append((1, 0, None, 0))
            st["q"] = 0
        if hexdest:
            length = len(dest)
        else:
            length = st["l"] if st["l"] < 5 else 1
        if length != st["l"]:
            code = {1: 0, 2: 1, 4: 2}.get(length)
            if code is None:
                changes.append((2, 1, (3, length), 0))
            else:
                changes.append((2, 1, code, 2))
            st["l"] = length
        code_delta = lo - st["q"]
        if st["l"] < 5:
            value = int.from_bytes(dest, "big") if hexdest else dest
            delta = (value - st["d"] + 2**31) % 2**32 - 2**31
        else:
            delta = 0
        needs = {1: code_delta.bit_length(), 2: abs(delta).bit_length(),
                 3: extent.bit_length() if ranged else st["wr"]}
        keys = {1: "wc", 2: "wd", 3: "wr"}
        for selector in (1, 2, 3):
            have, need = st[keys[selector]], needs[selector]
            if need > have or have > need + 3:
                if need < have:
                    changes.append((selector, 2, None, 0))
                    have = 0
                grow = need - have
                for step in (16, 8, 4, 2, 1):
                    while grow >= step:
                        changes.append((selector, 3 + step.bit_length() - 1, None, 0))
                        grow -= step
                st[keys[selector]] = need
        out = self.out
        if changes:
            out.put(1, 1)
            for selector, op, arg, argbits in changes:
                out.put(selector, 2)
                out.put(op, 3)
                if op == 1:
                    if isinstance(arg, tuple):
                        out.put(3, 2)
                        out.put(arg[1], 5)
                    else:
                        out.put(arg, 2)
            out.put(0, 2)
        else:
            out.put(0, 1)
        out.put(code_delta, st["wc"])
        if st["l"] < 5:
            out.put(abs(delta), st["wd"])
            out.put(1 if delta < 0 else 0, 1)
            st["d"] = (st["d"] + delta) % 2**32
        else:
            for byte in dest:
                out.put(byte, 8)
        if ranged:
            out.put(extent, st["wr"])
        # The expander's bookkeeping: past the code or range, destination plus the extent.
        st["q"] = lo + extent + 1
        st["d"] = (st["d"] + (extent if ranged else 0)) % 2**32

    def pack(self, text):
        items = list(tokens(text))
        i = 0
        while i < len(items):
            token = items[i]
            following = items[i + 1] if i + 1 < len(items) else None
            if is_int(token) and following in BLOCKS:
                end = items.index(BLOCKS[following][0], i + 2)
                saved_bits = len(self.out.bits)
                saved_literal = self.literal
                if not self.block(following, items[i + 2:end]):
                    # Not in line form: the block goes as text.
                    del self.out.bits[saved_bits:]
                    self.literal = saved_literal
                    for t in items[i:end + 1]:
                        self.token(t)
                i = end + 1
                continue
            self.token(token)
            i += 1
        self.flush_literal()
        self.out.put(0, 2)
        return self.out.data()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", default="/usr/share/poppler/cMap")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                      "fonts", "data"))
    args = parser.parse_args()
    index_lines = []
    for ordering, folder, stem, names in COLLECTIONS:
        blob = b""
        for name in names:
            with open(os.path.join(args.source, folder, name), "rb") as f:
                text = f.read()
            packed = Packer().pack(text)
            index_lines.append(f"{ordering} {name} {len(blob)} {len(packed)}")
            blob += packed
        with open(os.path.join(args.out, f"packed_cmaps_{stem}.bin"), "wb") as f:
            f.write(blob)
    with open(os.path.join(args.out, "packed_cmaps.txt"), "w") as f:
        f.write("\n".join(index_lines) + "\n")
    with open(os.path.join(args.out, "packed_cmap_keywords.txt"), "w") as f:
        f.write("\n".join(KEYWORDS) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
