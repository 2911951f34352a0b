#!/usr/bin/env bash
# Builds the libFuzzer targets (in the sanitized flavour, build/asan) and runs each for a number
# of seconds (default 30). The corpus of each target grows in build/asan/corpus/<target>; an
# empty one is seeded with a few valid streams first. An input that runs longer than
# SCRYVA_FUZZ_INPUT_SECONDS (default 5) is a finding: the engine must never take seconds on
# a small input. Usage: tools/fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
input_seconds=${SCRYVA_FUZZ_INPUT_SECONDS:-5}
build="$root/build/asan"

"$root/tools/build.sh" asan scryva_fuzz_targets >/dev/null

# Valid streams to start from; each seed begins with the parameter bytes its target reads.
seed() {  # seed TARGET NAME PREFIX-HEX COMMAND...
  local dir="$build/corpus/$1" name=$2 prefix=$3
  shift 3
  [ -e "$dir/seed-$name" ] && return 0
  mkdir -p "$dir"
  { printf '%b' "$(echo "$prefix" | sed 's/../\\x&/g')"; "$@" 2>/dev/null; } >"$dir/seed-$name" ||
    rm -f "$dir/seed-$name"
}
text() { python3 -c 'import sys; sys.stdout.write("".join("BT /F1 %d Tf (line %d) Tj ET\n" % (i % 20, i) for i in range(300)))'; }
if command -v python3 >/dev/null; then
  seed flate_fuzz text 40010000 bash -c "$(declare -f text); text | python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read()))'"
  seed flate_fuzz png 10050cff python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.compress(bytes(b for r in range(50) for b in [r % 5] + [(r * c) % 256 for c in range(256)])))'
  seed ascii85_fuzz text 10 bash -c "$(declare -f text); text | python3 -c 'import sys,base64; sys.stdout.buffer.write(base64.a85encode(sys.stdin.buffer.read(), wrapcol=70) + b\"~>\")'"
  seed ascii_hex_fuzz text 10 bash -c "$(declare -f text); text | python3 -c 'import sys; sys.stdout.write(sys.stdin.buffer.read().hex() + \">\")'"
  seed run_length_fuzz runs 10 python3 -c 'import sys; sys.stdout.buffer.write(bytes([0xF0, 65, 3, 1, 2, 3, 4, 0x81, 0, 128]))'
  seed filter_chain_fuzz a85-flate 1029 bash -c "$(declare -f text); text | python3 -c 'import sys,zlib,base64; sys.stdout.buffer.write(base64.a85encode(zlib.compress(sys.stdin.buffer.read())) + b\"~>\")'"
fi
if command -v python3 >/dev/null; then
  objects() { python3 -c 'import sys; sys.stdout.write(sys.argv[1])' "$1"; }
  seed object_parser_fuzz dictionary 03 objects '<< /Type /Page /MediaBox [0 0 612.5 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> /S (A \(nested\) string\101\n) /H <4F60 7A> /N#20x true /Nil null >>'
  seed object_parser_fuzz objects 85 objects $'1 0 obj\n<< /Length 3 /Filter /FlateDecode >>\nstream\r\nabc\nendstream endobj 2 0 obj [1 -2.5 +.3 /A#42 (x\\\r\ny) <>] endobj trailer\n<< /Root 1 0 R >>'
  seed object_parser_fuzz numbers 01 objects '[2147483647 2147483648 -99999999999 3.14159 0.5 40000.5 -.5 1.2.3 - . 007 12 0 R]'
  # Containers left open at endobj, and a stream's dictionary left open at stream.
  seed object_parser_fuzz open-endobj 03 objects '<< /Type /Annot /Rect [0 0 10 10] /Border [0 0 1 endobj'
  seed object_parser_fuzz open-stream 05 objects $'<< /Length 4 /Filter /FlateDecode /DecodeParms [null]\nstream\r\nDATA\nendstream'
  seed object_parser_fuzz open-objects 82 objects $'1 0 obj\n<< /Type /Catalog /Pages 2 0 R\nendobj 2 0 obj [1 [2 << /K 3 endobj 3 0 obj << /Length 1 /K [1\nstream\nx\nendstream endobj'
fi
if command -v python3 >/dev/null; then
  program() { python3 -c 'import sys; sys.stdout.write(sys.argv[1])' "$1"; }
  seed calculator_fuzz tint 3d program '{ 0 0 0 0 5 4 roll 0 index 3 -1 roll add 2 1 roll pop dup 1 gt { pop 1 } if 4 1 roll dup 1 gt { pop 1 } if 4 1 roll }'
  seed calculator_fuzz trig 9b program '{ pop exch 360 mul dup sin exch cos atan 360 div sub abs .1 exch sub dup 0 lt { pop 0 } if 10 mul sqrt 1 exch sub dup dup }'
  seed calculator_fuzz ops 52 program '{ 2 copy gt { exch } if 3 index 1 roll 7 3 idiv 5 mod 2 bitshift cvr ln exp 4 -1 roll floor ceiling round truncate cvi true xor not { neg } { abs 0.5 log } ifelse }'
fi
if command -v python3 >/dev/null; then
  page() { python3 -c 'import sys; sys.stdout.write(sys.argv[1])' "$1"; }
  seed content_record_fuzz state 00 page 'q 1 0 0 1 10 20 cm /G0 gs 0.5 g 1 0 0 RG 2 w [3 1] 0 d 1 J 2 j 4 M /Perceptual ri 0.5 i Q q 1 0 0 1 10 20 cm 0.5 g Q'
  seed content_record_fuzz paths 01 page '0 0 m 10 0 l 10 10 20 20 30 0 c 5 5 6 6 v 7 7 8 8 y h S 0 0 10 10 re W* n 1 1 2 2 re f* 0 0 m 1 1 l b*'
  seed content_record_fuzz text 03 page 'BT /F1 12 Tf 1 Tc 2 Tw 110 Tz 14 TL 1 Tr 2 Ts 1 0 0 1 72 700 Tm (Hello) Tj [(W) -120 (orld)] TJ T* (next) '"'"' 1 2 (spaced) " 10 0 Td 5 5 TD ET'
  seed content_record_fuzz objects 08 page '/P <</MCID 0>> BDC /Fm0 Do EMC /Span /MC0 BDC /Im0 Do EMC /X MP /Y <<>> DP /Sh sh /CS0 cs 1 2 3 sc /P0 scn BX foo EX BI /W 1 /H 1 /BPC 8 /CS /G ID x EI'
  # Inline images whose data do not end at their EI, each followed by a square and text: stray
  # and surplus bytes, "EI" inside them, short data that end at the next image's EI, base-85
  # digits without their end marker, hex digits read as base-85 under the full Filter key, and
  # data with no EI after them. Read a byte at a time (00) and in blocks of 17 (01).
  inline_end() {
    python3 - "$1" <<'PY'
import sys
ramp = bytes(i * 4 for i in range(64))
a85 = b"".join(b"".join(bytes([33 + (v // 85 ** k) % 85]) for k in range(4, -1, -1))
               for v in (int.from_bytes(ramp[i:i + 4], "big") for i in range(0, 64, 4)))
image = lambda d, data: b"q 80 0 0 80 10 10 cm BI /W 8 /H 8 /BPC 8 /CS /G " + d + b" ID " + data + b" EI Q "
after = b"1 0 0 rg 110 10 30 30 re f BT /F1 12 Tf 110 60 Td (drawn on) Tj ET"
cases = {
    "stray": image(b"", ramp + b"\x90\x91 EIx \x92EI \x93"),
    "short": image(b"", ramp[:61]) + image(b"", ramp),
    "a85": image(b"/F /A85", a85),
    "filters": image(b"/F [/AHx] /Filter [/A85]", ramp.hex().encode() + b">"),
    "endless": b"q 80 0 0 80 10 10 cm BI /W 8 /H 8 /BPC 8 /CS /G /F /A85 ID " + a85 + b" Q ",
}
sys.stdout.buffer.write(cases[sys.argv[1]] + after)
PY
  }
  seed content_record_fuzz inline-stray 00 inline_end stray
  seed content_record_fuzz inline-short 01 inline_end short
  seed content_record_fuzz inline-a85 00 inline_end a85
  seed content_record_fuzz inline-filters 01 inline_end filters
  seed content_record_fuzz inline-endless 01 inline_end endless
  seed content_replay_fuzz state 00 page 'q 1 0 0 1 10 20 cm /G0 gs 0.5 g 1 0 0 RG 2 w [3 1] 0 d 1 J 2 j 4 M /Perceptual ri 0.5 i Q q 1 0 0 1 10 20 cm 0.5 g /G0 gs Q Q 1 0 0 1 7 7 cm 2 w'
  seed content_replay_fuzz text 03 page 'BT /F1 12 Tf 1 Tc 2 Tw 110 Tz 14 TL 1 Tr 2 Ts 1 0 0 1 72 700 Tm (Hello) Tj [(W) -120 (orld)] TJ T* (next) '"'"' 1 2 (spaced) " 10 0 Td 5 5 TD ET BT /F1 12 Tf 1 Tc 1 0 0 1 72 600 Tm ET'
  seed content_replay_fuzz objects 08 page '/P <</MCID 0>> BDC /Fm0 Do EMC /Span /MC0 BDC /Im0 Do /Im0 Do EMC /Sh sh /CS0 cs 1 2 3 sc /P0 scn /CS0 cs 0 0 10 10 re W n q Q'
  seed render_fuzz paint 00 page 'q 1 0 0 RG 3 w [4 2] 0 d 5 5 50 50 re B /G0 gs 0 0 1 rg 10 10 m 60 30 l 30 60 l h f* /G1 gs 0.5 g 20 20 30 30 re f Q 0 1 0 1 k 0 0 64 4 re f'
  seed render_fuzz clips 01 page 'q 10 10 40 40 re W n 0.7 0.7 -0.7 0.7 32 0 cm 0 0 m 30 0 l 0 30 l h W* n 0 g -50 -50 100 100 re f Q q 200 200 1 1 re W n 0 g 0 0 64 64 re f Q'
  seed render_fuzz forms 02 page '/Fm0 Do /G0 gs /Fm1 Do /G1 gs /Fm2 Do /G2 gs 1 0 0 rg 0 0 20 20 re f /Im0 Do /Sh sh BT ET'
  # Four thousand clip-only paths in a row (they share one clip level; the clip tests draw a
  # hundred thousand, too slow a seed to mutate), and a Pattern colour whose pattern the
  # resources lack (filled, stroked and shown).
  seed render_fuzz clip-run 01 python3 -c 'import sys; sys.stdout.write("0 0 50 50 re W n " * 2000 + "0 0 m 64 0 l 0 64 l h W n " * 2000 + "1 0 0 rg 0 0 64 64 re f")'
  seed render_fuzz missing-pattern 00 page '/Pattern cs /P9 scn 0 0 30 30 re f /Pattern CS /P9 SCN 4 w 0 40 m 60 40 l S BT /F1 12 Tf 5 50 Td (Hi) Tj ET'
  # viewer_render_fuzz: page width, height and turn, five zoom or scroll steps (0x80: overtaken).
  seed viewer_render_fuzz paint 3c5000038a0912c4 page 'q 1 0 0 RG 3 w [4 2] 0 d 5 5 50 50 re B 0 0 1 rg 10 10 m 60 30 l 30 60 l h f* 0.5 g 20 20 30 30 re f Q 0 1 0 1 k 0 0 64 4 re f'
  seed viewer_render_fuzz turned 50280189078b3206 page 'q 10 10 40 40 re W n 0.7 0.7 -0.7 0.7 32 0 cm 0 0 m 30 0 l 0 30 l h W* n 0 g -50 -50 100 100 re f Q BT /F1 12 Tf 5 5 Td (Hi) Tj ET'
  # text_capture_fuzz: two bytes of CMap length, two of form length, then CMap, form, page.
  text_capture_seed() {  # text_capture_seed NAME CMAP FORM PAGE
    seed text_capture_fuzz "$1" "" python3 -c 'import sys
cmap, form, page = (a.encode("latin-1") for a in sys.argv[1:4])
sys.stdout.buffer.write(len(cmap).to_bytes(2, "big") + len(form).to_bytes(2, "big") + cmap +
                        form + page)' "$2" "$3" "$4"
  }
  text_capture_seed page \
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <61> <FB03> <62> <3042> endbfchar 1 beginbfrange <63> <65> <0041> endbfrange endcmap end end" \
    "BT /F0 12 Tf 1 0 0 1 5 5 Tm (abc) Tj ET" \
    "BT /F0 12 Tf 1 0 0 1 72 100 Tm (Hello abc) Tj [(W) -120 (orld) -3000 (far)] TJ ET /Fm0 Do BT /F1 10 Tf 1 0 0 1 20 20 Tm <00410042> Tj ET"
  # Right-to-left letters mixed with digits, Latin and brackets, and values past Unicode.
  text_capture_seed rtl \
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> endcodespacerange 6 beginbfchar <41> <05E9> <42> <05DC> <43> <0627> <44> <FFFFFFFF> <45> <DBFF> <0041> <0633> endbfchar endcmap end end" \
    'BT /F0 12 Tf 1 0 0 1 5 5 Tm (A1B \(x\) C2) Tj ET' \
    "BT /F0 12 Tf 1 0 0 1 72 100 Tm (2024 CBA xyz DE) Tj [(AB) -120 (C 7) -3000 (BA)] TJ ET /Fm0 Do BT /F1 10 Tf 1 0 0 1 20 20 Tm <004100430041> Tj ET"
  # A right-to-left line shown piece by piece from its right end, a word kerned apart inside a
  # TJ array beside digits and Latin, and a code mapped past Unicode inside it.
  text_capture_seed rtl-pieces \
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> endcodespacerange 5 beginbfchar <41> <05E9> <42> <05DC> <43> <05D5> <44> <05DD> <45> <110000> endbfchar endcmap end end" \
    "BT /F0 12 Tf 1 0 0 1 40 5 Tm (DCBA) Tj 1 0 0 1 10 5 Tm (CB) Tj ET" \
    "BT /F0 12 Tf 1 0 0 1 150 100 Tm (DCBA) Tj ET BT /F0 12 Tf 1 0 0 1 120 100 Tm (CB) Tj ET BT /F0 12 Tf 1 0 0 1 20 60 Tm [(2024) -300 (D) -40 (CEBA) -300 (xyz) 20 (7)] TJ ET /Fm0 Do"
  # A right-to-left line drawn a word per operation from its left end, a year first, with a
  # path, marked content and a form between its words, then a line below it.
  text_capture_seed rtl-from-left \
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> endcodespacerange 4 beginbfchar <41> <05E9> <42> <05DC> <43> <05D5> <44> <05DD> endbfchar endcmap end end" \
    "BT /F0 12 Tf 1 0 0 1 5 5 Tm (CB) Tj 20 0 Td (DCBA) Tj ET" \
    "BT /F0 12 Tf 1 0 0 1 20 100 Tm (2024) Tj 35 0 Td (CB) Tj ET 0 0 5 5 re f BT /F0 12 Tf 1 0 0 1 80 100 Tm /Span BMC (DCBA) Tj EMC ( ) Tj 40 0 Td (BA) Tj ET /Fm0 Do BT /F0 12 Tf 1 0 0 1 20 80 Tm (CB) Tj 25 0 Td (DCBA) Tj ET"
  # selection_fuzz: two points (four 16.16 words), two page bytes, a rotation and a spare
  # byte, then the content of both pages.
  selection_input() {
    python3 - <<'PY'
import struct, sys
head = struct.pack("<4i", 80 << 16, 110 << 16, 20 << 16, 30 << 16) + bytes([0, 1, 1, 0])
page = (b"BT /F0 12 Tf 1 0 0 1 20 100 Tm (Hello abc) Tj [(W) -120 (orld) -3000 (far)] TJ ET "
        b"BT /F0 12 Tf 1 0 0 1 20 100 Tm (Hello abc) Tj ET BT /F1 10 Tf 20 20 Td <00410042> Tj ET")
sys.stdout.buffer.write(head + page)
PY
  }
  seed selection_fuzz pages "" selection_input
  # reflow_fuzz: the page's content over fixed fonts, pictures, a form and links.
  seed reflow_fuzz columns "" page 'BT /F0 12 Tf 10 180 Td (Heading) Tj ET BT /F0 8 Tf 10 160 Td (left one) Tj 0 -10 Td (left two.) Tj ET q 40 0 0 20 10 120 cm /Im0 Do Q BT /F0 8 Tf 110 160 Td (right a) Tj 0 -10 Td [(right) -3000 (b)] TJ ET /Fm0 Do q 10 0 0 10 5 5 cm /Mk0 Do /Im0 Do Q BT /F0 6 Tf 0 1 -1 0 190 20 Tm (up) Tj ET'
  # A scanned page: its picture with the recognised text over it, invisible (shown in reflow).
  seed reflow_fuzz scanned "" page 'q 200 0 0 200 0 0 cm /Im0 Do Q BT 3 Tr /F0 10 Tf 10 150 Td (scanned text) Tj 0 -12 Td (second line) Tj ET /Pattern cs /P9 scn BT /F0 8 Tf 10 100 Td (pattern text) Tj ET'
  seed shading_fuzz axial '' objects '<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 64 32] /Extend [true false] /Background [0 1 0] /BBox [4 4 60 60] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>'
  seed shading_fuzz radial '' objects '<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [20 30 5 40 30 20] /Domain [0 300] /Extend [true true] /Function [<< /FunctionType 2 /Domain [0 300] /C0 [0] /C1 [1] /N 2 >>] >>'
  seed shading_fuzz function '' objects '<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [64 0 0 64 0 0] /Function << /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8 /Length 12 >> >>'
  seed inline_image_fuzz gray 17 python3 -c "import sys; sys.stdout.buffer.write(b'/W 2 /H 2 /BPC 8 /CS /G' + b'\\x00\\xff\\x80\\x40')"
  seed inline_image_fuzz mask 1b python3 -c "import sys; sys.stdout.buffer.write(b'/IM true /W 8 /H 2 /D [1 0]' + b'\\x5a\\xa5')"
  seed inline_image_fuzz hex-flate 26 python3 -c "import sys; sys.stdout.buffer.write(b'/W 2 /H 1 /BPC 8 /CS /P0 /F [/AHx /Fl]' + b'789c63f80f0001010100>')"
fi
if command -v python3 >/dev/null; then
  # viewer_destination_fuzz: the mode byte, then /Go and objects 61 to 63 between NUL bytes.
  seed viewer_destination_fuzz actions 08 python3 -c 'import sys; sys.stdout.buffer.write(b"[5 0 R /XYZ 10 20 2]\0<< /Title (x) /A << /S /GoTo /D /A /Next << /S /URI /URI (u) >> >> >>\0[7 /FitR 0 0 50 50]\0<< /D [null /FitH 10] >>")'
fi
if command -v python3 >/dev/null; then
  entries() { python3 -c 'import sys; sys.stdout.write(sys.argv[1])' "$1"; }
  seed tiling_pattern_fuzz coloured 00 entries '/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 12 12] /XStep 10 /YStep 14 /Matrix [1 0.2 0 1 3 5]'
  seed tiling_pattern_fuzz uncoloured 01 entries '/PatternType 1 /PaintType 2 /TilingType 2 /BBox [0 0 6 6] /XStep -9 /YStep 9'
fi
if command -v cjpeg >/dev/null && command -v python3 >/dev/null; then
  picture() { python3 -c 'import sys; sys.stdout.buffer.write(b"P6\n40 24\n255\n" + bytes((x * 6 + y * c * 3) % 256 for y in range(24) for x in range(40) for c in range(3)))'; }
  seed dct_fuzz baseline 20 bash -c "$(declare -f picture); picture | cjpeg -quality 80"
  seed dct_fuzz progressive 41 bash -c "$(declare -f picture); picture | cjpeg -progressive -restart 1"
  seed dct_fuzz grey 62 bash -c "$(declare -f picture); picture | cjpeg -grayscale -sample 1x1"
fi

# Font programs start from the smallest URW OpenType fonts (a CFF inside an sfnt) and their
# bare CFF tables; charstrings start from Type 2 glyphs with a hint mask, subroutines, flex
# and an accented character, and a Type 1 glyph with hsbw and a flex.
if [ -d /usr/share/fonts/opentype/urw-base35 ] && [ ! -e "$build/corpus/cff_fuzz/seed-symbols" ]; then
  mkdir -p "$build/corpus/cff_fuzz"
  cp /usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf "$build/corpus/cff_fuzz/seed-symbols"
  cp /usr/share/fonts/opentype/urw-base35/D050000L.otf "$build/corpus/cff_fuzz/seed-dingbats"
  /usr/bin/python3 - "$build/corpus/cff_fuzz" <<'PY' || true
import sys
from fontTools.ttLib import TTFont
for name in ("StandardSymbolsPS", "NimbusSans-Regular"):
    font = TTFont("/usr/share/fonts/opentype/urw-base35/%s.otf" % name)
    open("%s/seed-%s-cff" % (sys.argv[1], name), "wb").write(font.getTableData("CFF "))
PY
fi
# TrueType programs start from small subsets of the DejaVu fonts: simple glyphs, accented
# composites, a format 4 character map and post names.
if [ -d /usr/share/fonts/truetype/dejavu ] && [ ! -e "$build/corpus/truetype_fuzz/seed-sans" ]; then
  mkdir -p "$build/corpus/truetype_fuzz"
  /usr/bin/python3 - "$build/corpus/truetype_fuzz" <<'PY' || true
import sys
from fontTools import subset
from fontTools.ttLib import TTFont
for name, text in (("sans", "AgÁé%"), ("serif", "ÅçŷQ")):
    font = TTFont("/usr/share/fonts/truetype/dejavu/DejaVu%s.ttf" % name.capitalize())
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    for tag in ("GSUB", "GPOS", "GDEF", "kern", "name", "gasp", "FFTM"):
        if tag in font: del font[tag]
    font.save("%s/seed-%s" % (sys.argv[1], name))
PY
fi

# Simple fonts: a font dictionary, a NUL, then the program stream's bytes.
if [ ! -e "$build/corpus/simple_font_fuzz/seed-embedded" ]; then
  mkdir -p "$build/corpus/simple_font_fuzz"
  d="$build/corpus/simple_font_fuzz"
  if [ -e /usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf ]; then
    { printf '<< /Type /Font /Subtype /Type1 /BaseFont /Test /FontDescriptor 4 0 R /FirstChar 30 /LastChar 40 /Widths [1 2 3 4 5 6] /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [32 /A /B 254 /C /D /E] >> >>\0'
      cat /usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf; } >"$d/seed-embedded"
  fi
  printf '<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /Encoding /PDFDocEncoding >>\0' >"$d/seed-standard"
  printf '<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>\0' >"$d/seed-symbol"
fi
if command -v python3 >/dev/null && [ ! -e "$build/corpus/charstring_fuzz/seed-type2" ]; then
  mkdir -p "$build/corpus/charstring_fuzz"
  python3 - "$build/corpus/charstring_fuzz" <<'PY'
import sys
def num(v):
    if -107 <= v <= 107: return bytes([v + 139])
    if 108 <= v <= 1131: v -= 108; return bytes([v // 256 + 247, v % 256])
    if -1131 <= v <= -108: v = -v - 108; return bytes([v // 256 + 251, v % 256])
    return bytes([28, (v >> 8) & 255, v & 255])
def cs(*items):
    out = b""
    for item in items:
        out += num(item) if isinstance(item, int) else item
    return out
sep = b"\xff\xff\xff"
glyph = cs(500, 0, 50, 600, 20, b"\x12", 30, 40, b"\x17", b"\x13\xa0", 100, 0, b"\x15",
           0, 500, b"\x07", 200, b"\x06", -107, b"\x0a", 10, 10, 10, 10, 10, 0, 10, 0, 10, -10,
           10, -10, 50, b"\x0c\x23", 100, 200, 65, 194, b"\x0e")
subr = cs(20, 30, 40, 50, 60, 70, b"\x08\x0b")
open(sys.argv[1] + "/seed-type2", "wb").write(bytes([0]) + glyph + sep + subr)
type1 = cs(40, 500, b"\x0d", 100, 0, b"\x15", 0, 1, b"\x0c\x10", 20, 0, b"\x15",
           -20, 10, b"\x15", 10, 0, b"\x15", 10, 0, b"\x15", 10, 0, b"\x15", 10, 0, b"\x15",
           0, -10, b"\x15", 50, 140, 0, 3, 0, b"\x0c\x10\x0c\x11\x0c\x11\x0c\x21\x09\x0e")
open(sys.argv[1] + "/seed-type1", "wb").write(bytes([1]) + type1)
PY
fi

# Type 1 programs start from the smallest URW Type 1 font, with its binary eexec section and
# the same section in hexadecimal.
if [ -d /usr/share/fonts/type1/urw-base35 ] && command -v python3 >/dev/null &&
    [ ! -e "$build/corpus/type1_fuzz/seed-binary" ]; then
  mkdir -p "$build/corpus/type1_fuzz"
  cp /usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1 "$build/corpus/type1_fuzz/seed-binary"
  python3 - "$build/corpus/type1_fuzz" <<'PY'
import sys
data = open("/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1", "rb").read()
start = data.index(b"currentfile eexec") + len(b"currentfile eexec") + 1
end = data.index(b"0" * 64, start)
section = data[start:end].hex().encode()
lines = b"\n".join(section[i:i + 64] for i in range(0, len(section), 64))
open(sys.argv[1] + "/seed-hex", "wb").write(data[:start] + lines + b"\n" + data[end:])
PY
fi

# Coverage starts from a star and a circle as packed paths and a glyph-like outline, each
# under a scale of 2 over a 64 x 64 extent.
if command -v python3 >/dev/null && ! ls "$build/corpus/path_coverage_fuzz/seed-"* >/dev/null 2>&1; then
  mkdir -p "$build/corpus/path_coverage_fuzz"
  python3 - "$build/corpus/path_coverage_fuzz" <<'PY'
import math, struct, sys
def header(flags):
    return struct.pack("<B6i4i2h", flags, 2 << 16, 0, 0, 2 << 16, 0, 0, 0, 0, 64, 64, 8, 8)
def packed(x, y, kind):
    vx = (int(x * 65536) & ~0x1FF) | ((kind & 1) << 8)
    vy = (int(y * 65536) & ~0x1FF) | ((kind & 2) << 7)
    return struct.pack("<hhBB", vx >> 16, vy >> 16, (vx >> 8) & 255, (vy >> 8) & 255)
def wide(x, y, kind):
    return struct.pack("<ii", (int(x * 65536) & ~1) | (kind & 1), (int(y * 65536) & ~1) | (kind >> 1))
star = [(16 + 14 * math.sin(k * 4 * math.pi / 5), 16 - 14 * math.cos(k * 4 * math.pi / 5)) for k in range(5)]
out = header(1) + b"".join(packed(x, y, 0 if i == 0 else 1) for i, (x, y) in enumerate(star)) + packed(0, 0, 3)
open(sys.argv[1] + "/seed-star", "wb").write(out)
k = 0.5523 * 12
circle = [(28, 16, 0), (28, 16 + k, 2), (16 + k, 28, 2), (16, 28, 2), (16 - k, 28, 2), (4, 16 + k, 2), (4, 16, 2),
          (4, 16 - k, 2), (16 - k, 4, 2), (16, 4, 2), (16 + k, 4, 2), (28, 16 - k, 2), (28, 16, 2), (0, 0, 3)]
open(sys.argv[1] + "/seed-circle", "wb").write(header(0) + b"".join(packed(*p) for p in circle))
glyph = [(4, 28, 0), (10, 4, 1), (16, 4, 1), (22, 28, 1), (18, 28, 1), (16, 20, 2), (10, 20, 2), (8, 28, 2), (0, 0, 3),
         (11, 16, 0), (15, 16, 1), (13, 8, 1), (0, 0, 3)]
open(sys.argv[1] + "/seed-glyph", "wb").write(header(2) + b"".join(wide(*p) for p in glyph))
open(sys.argv[1] + "/seed-hairline", "wb").write(header(4) + b"".join(packed(x, y, 0 if i == 0 else 1) for i, (x, y) in enumerate(star)))
PY
fi

# The profile parser starts from the profiles of the Debian profile packages (matrix/TRC,
# gray, legacy and A-to-B lookup tables, named colours).
if [ -d /usr/share/color/icc ] && ! ls "$build/corpus/icc_profile_fuzz/seed-"* >/dev/null 2>&1; then
  mkdir -p "$build/corpus/icc_profile_fuzz"
  find /usr/share/color/icc -type f \( -iname '*.icc' -o -iname '*.icm' \) -size -200k |
    while read -r profile; do
      cp "$profile" "$build/corpus/icc_profile_fuzz/seed-$(basename "$profile" | tr -c 'A-Za-z0-9.\n' _)"
    done
fi
# And from the built-in profiles, and Ghostscript's (16-bit tables over XYZ behind a matrix),
# also in a corpus seeded before they were installed.
mkdir -p "$build/corpus/icc_profile_fuzz"
for profile in /usr/share/color/icc/ghostscript/*.icc; do
  if [ -f "$profile" ]; then
    cp -n "$profile" "$build/corpus/icc_profile_fuzz/seed-$(basename "$profile" | tr -c 'A-Za-z0-9.\n' _)"
  fi
done
for profile in "$root"/colour/icc/data/*.icc; do
  cp -n "$profile" "$build/corpus/icc_profile_fuzz/seed-builtin-$(basename "$profile")"
done

# The settings file reader starts from a file of each value type.
if command -v python3 >/dev/null; then
  seed registry_file_fuzz values '' python3 -c 'import sys; sys.stdout.write("# Orvex Scryva settings\n[\"HKEY_CURRENT_USER\\\\Software\\\\Orvex\\\\OrvexScryvaNove.25\\\\RecentFiles\"]\n\"0\"=sz:\"/home/u/caf\u00e9 \\\"x\\\".pdf\\u0000\"\n\"EnableReflow\"=dword:00000000\n\"Blob\"=hex(3):01,FF\n")'
fi

# Strokes start from a zigzag with round joins and a dashed closed square with miters, under
# a scale of 2.
if command -v python3 >/dev/null && ! ls "$build/corpus/stroke_fuzz/seed-"* >/dev/null 2>&1; then
  mkdir -p "$build/corpus/stroke_fuzz"
  python3 - "$build/corpus/stroke_fuzz" <<'PY'
import struct, sys
def packed(x, y, kind):
    vx = (int(x * 65536) & ~0x1FF) | ((kind & 1) << 8)
    vy = (int(y * 65536) & ~0x1FF) | ((kind & 2) << 7)
    return struct.pack("<hhBB", vx >> 16, vy >> 16, (vx >> 8) & 255, (vy >> 8) & 255)
def header(width, join, cap, dashes, phase):
    return (struct.pack("<6i3i3B", 2 << 16, 0, 0, 2 << 16, 0, 0, int(width * 65536), 10 << 16,
                        int(phase * 65536), join, cap, len(dashes)) +
            b"".join(struct.pack("<i", int(d * 65536)) for d in dashes))
zig = [(2, 20, 0), (8, 4, 1), (14, 20, 1), (20, 4, 2), (22, 20, 2), (16, 16, 2)]
open(sys.argv[1] + "/seed-zigzag", "wb").write(header(3, 1, 1, [], 0) + b"".join(packed(*p) for p in zig))
square = [(4, 4, 0), (20, 4, 1), (20, 20, 1), (4, 20, 1), (0, 0, 3)]
open(sys.argv[1] + "/seed-square", "wb").write(header(2, 0, 2, [3, 1, 0.5], 1) + b"".join(packed(*p) for p in square))
PY
fi
# A curve over 90 units wide, whose offset is fitted by cubics, with a loop and a cusp.
if command -v python3 >/dev/null && [ -d "$build/corpus/stroke_fuzz" ] &&
    [ ! -e "$build/corpus/stroke_fuzz/seed-wide-curve" ]; then
  python3 - "$build/corpus/stroke_fuzz/seed-wide-curve" <<'PY'
import struct, sys
def packed(x, y, kind):
    vx = (int(x * 65536) & ~0x1FF) | ((kind & 1) << 8)
    vy = (int(y * 65536) & ~0x1FF) | ((kind & 2) << 7)
    return struct.pack("<hhBB", vx >> 16, vy >> 16, (vx >> 8) & 255, (vy >> 8) & 255)
head = struct.pack("<6i3i3B", 6554, 0, 0, 6554, 0, 0, 150 << 16, 10 << 16, 0, 1, 1, 0)
curve = [(0, 0, 0), (180, 100, 2), (-60, 100, 2), (120, 0, 2), (120, 200, 2), (0, 200, 2), (120, 0, 2)]
open(sys.argv[1], "wb").write(head + b"".join(packed(*p) for p in curve))
PY
fi

# Curve dashes start from a dashed closed circle of four cubics and an open S of a curve and a
# line, under a scale of 2.
if command -v python3 >/dev/null && ! ls "$build/corpus/dash_curve_fuzz/seed-"* >/dev/null 2>&1; then
  mkdir -p "$build/corpus/dash_curve_fuzz"
  python3 - "$build/corpus/dash_curve_fuzz" <<'PY'
import struct, sys
def fx(v):
    return struct.pack("<i", int(v * 65536))
def header(width, cap, dashes, phase, closed):
    return (struct.pack("<6i", 2 << 16, 0, 0, 2 << 16, 0, 0) + fx(width) + fx(phase) +
            bytes([cap, len(dashes), closed]) + b"".join(fx(d) for d in dashes))
def pt(x, y):
    return fx(x) + fx(y)
def curve(c1, c2, end):
    return b"\x01" + pt(*c1) + pt(*c2) + pt(*end)
def line(end):
    return b"\x00" + pt(0, 0) + pt(0, 0) + pt(*end)
k = 10 * 0.5523
circle = (pt(22, 12) + curve((22, 12 + k), (12 + k, 22), (12, 22)) + curve((12 - k, 22), (2, 12 + k), (2, 12)) +
          curve((2, 12 - k), (12 - k, 2), (12, 2)) + curve((12 + k, 2), (22, 12 - k), (22, 12)))
open(sys.argv[1] + "/seed-circle", "wb").write(header(2, 1, [3, 1.5], 1, 1) + circle)
s = pt(2, 2) + curve((30, 2), (-6, 22), (22, 22)) + line((22, 4))
open(sys.argv[1] + "/seed-s", "wb").write(header(0, 0, [0.5], 0.25, 0) + s)
PY
fi

# Documents start from small files of each kind: a classic table with an incremental update,
# a cross-reference stream with object streams (qpdf), a linearized file (qpdf).
if command -v python3 >/dev/null && command -v qpdf >/dev/null &&
    ! ls "$build/corpus/document_fuzz/seed-"* >/dev/null 2>&1; then
  mkdir -p "$build/corpus/document_fuzz"
  python3 - "$build/corpus/document_fuzz/seed-table" <<'PY'
import sys
objects = {1: "<< /Type /Catalog /Pages 2 0 R >>", 2: "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
           3: "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", 4: "<< /Length 8 >>\nstream\n0 0 m S\n\nendstream",
           5: "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> >> >>", 6: "[1 2.5 (s) /N]"}
out = b"%PDF-1.7\n"
offsets = {}
for n, body in objects.items():
    offsets[n] = len(out)
    out += ("%d 0 obj\n%s\nendobj\n" % (n, body)).encode()
xref = len(out)
out += b"xref\n0 7\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % offsets[n] for n in range(1, 7))
out += b"trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref
update = len(out)
out += b"6 0 obj\n(replaced)\nendobj\n"
xref2 = len(out)
out += b"xref\n6 1\n%010d 00000 n \ntrailer\n<< /Size 7 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (update, xref, xref2)
open(sys.argv[1], "wb").write(out)
PY
  qpdf --object-streams=generate "$build/corpus/document_fuzz/seed-table" \
    "$build/corpus/document_fuzz/seed-objstm" || true
  qpdf --linearize "$build/corpus/document_fuzz/seed-table" \
    "$build/corpus/document_fuzz/seed-linearized" || true
fi
# Page trees and a Dests name tree: nested Pages nodes, a kid of another Type, inherited
# boxes and rotation, contents in pieces, name-tree kids with Limits. An outline: open and
# closed branches two levels deep, UTF-16 and PDFDocEncoding titles with a language mark and
# control codes, and a linearized copy that asks for the outline first.
if command -v python3 >/dev/null && [ -d "$build/corpus/document_fuzz" ] &&
    { [ ! -e "$build/corpus/document_fuzz/seed-pages" ] ||
      [ ! -e "$build/corpus/document_fuzz/seed-outline" ]; }; then
  python3 - "$build/corpus/document_fuzz" <<'PY'
import os
import sys


def write(name, objects):
    out = b"%PDF-1.7\n"
    offsets = {}
    for n, body in objects.items():
        offsets[n] = len(out)
        out += ("%d 0 obj\n%s\nendobj\n" % (n, body)).encode()
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 00001 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    open(os.path.join(sys.argv[1], name), "wb").write(out)


write("seed-pages",
      {1: "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 20 0 R >> >>",
       2: "<< /Type /Pages /Kids [3 0 R 7 0 R 8 0 R] /Count 3 /MediaBox [0 0 612 792] /Rotate 90 >>",
       3: "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Parent 2 0 R /CropBox [-10 -10 300 900] >>",
       4: "<< /Type /Page /Parent 3 0 R /Contents [6 0 R 6 0 R] /Rotate -90.0 >>",
       5: "<< /Parent 3 0 R /Contents 6 0 R >>",
       6: "<< /Length 8 >>\nstream\n0 0 m S\n\nendstream",
       7: "<< /Type /Template >>",
       8: "<< /Type /Page /Parent 2 0 R /MediaBox [612 792 0 0] /Rotate 450 >>",
       20: "<< /Kids [21 0 R 22 0 R] >>",
       21: "<< /Limits [(a) (chapter9)] /Names [(chapter1) [4 0 R /Fit] (b) 1] >>",
       22: "<< /Limits [<E9> <FF>] /Names [<E974E9> [8 0 R /XYZ 0 0 0]] >>"})
write("seed-outline",
      {1: "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
       2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       4: "<< /Type /Outlines /First 10 0 R /Last 13 0 R /Count 5 >>",
       10: "<< /Title (A\\t\\351) /Parent 4 0 R /First 11 0 R /Last 12 0 R /Next 13 0 R /Count 3 >>",
       11: "<< /Title <FEFF001B0065006E001B00420031> /Parent 10 0 R /Next 12 0 R /First 14 0 R "
           "/Last 14 0 R /Count -1 >>",
       12: "<< /Title <FEFFD83DDE00> /Parent 10 0 R /Prev 11 0 R >>",
       13: "<< /Title (B) /Parent 4 0 R /Prev 10 0 R /First 15 0 R /Last 15 0 R /Count -1 >>",
       14: "<< /Title (C) /Parent 11 0 R >>",
       15: "<< /Title (D) /Parent 13 0 R >>"})
PY
  if command -v qpdf >/dev/null; then
    qpdf --linearize "$build/corpus/document_fuzz/seed-outline" \
      "$build/corpus/document_fuzz/seed-outline-linearized" || true
  fi
fi
# Encrypted with RC4 and an empty user password, so that the empty password opens them.
documents="$build/corpus/document_fuzz"
if command -v qpdf >/dev/null && [ -e "$documents/seed-table" ] && [ ! -e "$documents/seed-rc4-40" ]; then
  qpdf --allow-weak-crypto --encrypt '' owner 40 -- "$documents/seed-table" \
    "$documents/seed-rc4-40" || true
  qpdf --allow-weak-crypto --object-streams=generate --encrypt '' owner 128 --use-aes=n \
    --force-V4 -- "$documents/seed-table" "$documents/seed-rc4-v4" || true
fi

# Near-valid documents: table lines of 19 and 21 bytes, containers left open at endobj and
# stream, a lone filter's parameters in a list of one (and the reverse), and a
# cross-reference stream (which lists itself) whose parameters are in a list of one.
if command -v python3 >/dev/null && [ -e "$documents/seed-table" ] &&
    [ ! -e "$documents/seed-lines21" ]; then
  python3 - "$documents" <<'PY'
import re, sys, zlib
out_dir = sys.argv[1]
rows = bytes(b for r in range(8) for b in [2] + [(r * 5 + c) % 256 for c in range(5)])
flate = zlib.compress(rows)
def document(objects, line_end=b" \n"):
    out = b"%PDF-1.7\n"
    offsets = {}
    for n, body in objects.items():
        offsets[n] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f%s" % (len(objects) + 1, line_end)
    out += b"".join(b"%010d 00000 n%s" % (offsets[n], line_end) for n in sorted(objects))
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out
plain = {1: b"<< /Type /Catalog /Pages 2 0 R >>", 2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         3: b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
         4: b"<< /Length 8 >>\nstream\n0 0 m S\n\nendstream"}
open(out_dir + "/seed-lines21", "wb").write(document(plain, b" \r\n"))
open(out_dir + "/seed-lines19", "wb").write(document(plain, b"\n"))
open_objects = dict(plain)
open_objects[1] = b"<< /Type /Catalog /Pages 2 0 R"
open_objects[3] = b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 612 792"
open_objects[4] = b"<< /Length 8\nstream\n0 0 m S\n\nendstream"
open(out_dir + "/seed-open", "wb").write(document(open_objects))
parms = dict(plain)
parms[4] = (b"<< /Length %d /Filter /FlateDecode /DecodeParms [<< /Predictor 12 /Columns 5 >>] >>"
            b"\nstream\n%s\nendstream" % (len(flate), flate))
parms[5] = (b"<< /Length %d /Filter [/FlateDecode] /DecodeParms << /Predictor 12 /Columns 5 >> >>"
            b"\nstream\n%s\nendstream" % (len(flate), flate))
parms[6] = b"<< /Length %d /Filter /FlateDecode /DecodeParms [null] >>\nstream\n%s\nendstream" % (
    len(flate), flate)
open(out_dir + "/seed-parms", "wb").write(document(parms))
try:
    objstm = open(out_dir + "/seed-objstm", "rb").read()
    at = objstm.rindex(b"/DecodeParms <<")
    end = objstm.index(b">>", at) + 2
    listed = objstm[:at + 13] + b"[" + objstm[at + 13:end] + b"]" + objstm[end:]
    open(out_dir + "/seed-objstm-listed-parms", "wb").write(listed)
except (OSError, ValueError):
    pass
PY
fi

# Whole documents to render start from the smallest corpus files of each feature, expanded
# by qpdf (uncompressed, without object streams, so that mutations reach content, fonts and
# images), and from the files that once over-read or overflowed while rendering.
if command -v python3 >/dev/null && command -v qpdf >/dev/null &&
    ! ls "$build/corpus/document_render_fuzz/seed-"* >/dev/null 2>&1; then
  python3 "$root/tools/document_render_seeds.py" "$build/corpus" >/dev/null || true
fi

# The hint table reader starts from the hint data of linearized files: qpdf's own (seven
# parameter bytes: page count, then the table offsets) and a hand-made three-page table.
if command -v python3 >/dev/null && command -v qpdf >/dev/null &&
    [ -e "$build/corpus/document_fuzz/seed-linearized" ] &&
    ! ls "$build/corpus/hint_tables_fuzz/seed-"* >/dev/null 2>&1; then
  mkdir -p "$build/corpus/hint_tables_fuzz"
  python3 - "$build/corpus/document_fuzz/seed-linearized" "$build/corpus/hint_tables_fuzz" <<'PY'
import re, subprocess, sys
data = open(sys.argv[1], "rb").read()
pages = int(re.search(rb"/N (\d+)", data).group(1))
hint_at = int(re.search(rb"/H \[ ?(\d+)", data).group(1))
number = int(re.match(rb"\s*(\d+) 0 obj", data[hint_at:]).group(1))
dictionary = data[hint_at:data.index(b"stream", hint_at)]
offset = lambda key: int(m.group(1)) if (m := re.search(rb"/" + key + rb" (\d+)", dictionary)) else 0
hints = subprocess.run(["qpdf", "--show-object=%d" % number, "--filtered-stream-data", sys.argv[1]],
                       capture_output=True, check=True).stdout
params = bytes([pages >> 8, pages & 255] + [min(offset(k), 255) for k in (b"S", b"O", b"E", b"I", b"C")])
open(sys.argv[2] + "/seed-qpdf", "wb").write(params + hints)
# Three pages of 5, 4 and 6 objects sharing three groups; the shared table at 44.
def fields(values, widths):
    return b"".join(v.to_bytes(w, "big") for v, w in zip(values, widths))
table = fields([4, 1000, 2, 100, 8, 0, 0, 0, 0, 2, 2, 0, 1], [4, 4, 2, 4, 2, 4, 2, 4, 2, 2, 2, 2, 2])
table += bytes([0b01001000, 50, 0, 20, 0b00011000, 0b01001000, 0xFF, 0xFF])
table += fields([20, 5000, 1, 3, 0, 30, 4], [4, 4, 4, 4, 2, 4, 2]) + bytes([0x05, 0xA0])
open(sys.argv[2] + "/seed-example", "wb").write(bytes([0, 3, 44, 0, 0, 0, 0]) + table)
PY
fi

# The project's own JBIG2 test files (streams that once decoded for seconds) seed the JBIG2
# and document targets every time; the bilevel decoders also start from the JBIG2 and CCITT
# streams of the shared corpus. Every JBIG2 seed comes with its variants of stripped region
# data (the bytes a decoder supplies itself left off, then the data cut shorter).
if command -v python3 >/dev/null; then
  python3 "$root/tools/fuzz_seeds.py" --fixtures-only "$build/corpus" >/dev/null || true
fi
if command -v python3 >/dev/null && command -v qpdf >/dev/null &&
    ! ls "$build/corpus/jbig2_fuzz/seed-"*-stripped >/dev/null 2>&1; then
  python3 "$root/tools/fuzz_seeds.py" "$build/corpus" >/dev/null || true
fi

# The substitution fit starts from a serif request (StemV 88, XHeight 480, angle -12) asking
# for 600 units for every glyph.
if command -v python3 >/dev/null; then
  seed mm_fit_fuzz regular 00000002005801e0fff4 python3 -c 'import sys; sys.stdout.buffer.write(bytes([2, 88] * 230))'
fi

# The whole program starts from headless scripts kept in the tree, among them the runs that
# once freed something a task still used; they are copied in every time, so that a fixed
# finding is tried again on every run.
mkdir -p "$build/corpus/program_script_fuzz"
cp "$root"/tests/data/fuzz/program_script/* "$build/corpus/program_script_fuzz/"

status=0
# Compositing starts from a 40 x 40 page to 32 bits: a fill in every blend number at half
# strength, then an isolated group with a Multiply fill inside, composed at alpha 0.5.
if command -v python3 >/dev/null; then
  seed composite_fuzz scene 282804 python3 -c 'import sys; ops = [bytes([0, 4 + m * 2, 4, 40 + m * 4, 60, 30 * m % 256, 128, m]) for m in range(12)] + [bytes([6, 0, 0, 80, 80, 1, 128, 0]), bytes([1, 10, 10, 70, 70, 200, 255, 0]), bytes([2, 30, 20, 78, 78, 90, 255, 1]), bytes([7, 0, 0, 0, 0, 0, 128, 0])]; sys.stdout.buffer.write(b"".join(ops))'
fi

# Colour spaces: one flags byte (abbreviations, special families, 16-bit, from content), then
# the object. Seeds name every family and the document's fixed objects 4 to 8.
if command -v python3 >/dev/null; then
  space() { python3 -c 'import sys; sys.stdout.write(sys.argv[1])' "$1"; }
  seed colour_space_fuzz indexed 03 space '[/Indexed /Cal 15 8 0 R]'
  seed colour_space_fuzz devicen 02 space '[/DeviceN [/Cyan /Spot] [/ICCBased 4 0 R] 6 0 R]'
  seed colour_space_fuzz separation 02 space '[/Separation /Spot [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] 7 0 R]'
  seed colour_space_fuzz pattern 06 space '[/Pattern [/Indexed /RGB 1 <ff000000ff00>]]'
  seed colour_space_fuzz calrgb 00 space '[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] /Matrix [0.41 0.21 0.02 0.36 0.72 0.12 0.18 0.07 0.95] >>]'
  seed colour_space_fuzz icc-self 00 space '[/ICCBased 8 0 R]'
fi

# CMaps: a width byte, CMap text, a NUL, then codes to look up. Type 0 fonts: the Type 0
# dictionary, the CIDFont dictionary, the CMap text and the CIDToGIDMap bytes, NUL-separated.
if [ ! -e "$build/corpus/cmap_fuzz/seed-ranges" ]; then
  mkdir -p "$build/corpus/cmap_fuzz" "$build/corpus/type0_font_fuzz"
  cmap_text='/CIDInit /ProcSet findresource begin 12 dict begin begincmap /WMode 1 def 3 begincodespacerange <00> <80> <8140> <9FFC> <81308130> <FE39FE39> endcodespacerange 2 begincidrange <8140> <817E> 633 <20> <7E> 1 endcidrange 1 begincidchar <8180> 700 endcidchar 1 beginnotdefrange <00> <1F> 1 endnotdefrange 2 beginbfchar <41> <00410042> <42> <D835DC00> endbfchar 1 beginbfrange <50> <58> [<0061> <0062>] endbfrange endcmap'
  printf '\001%s\000\201\100\040\101\201\061\201\060\377' "$cmap_text" >"$build/corpus/cmap_fuzz/seed-ranges"
  printf '\000/90ms-RKSJ-H usecmap 1 begincidchar <8140> 9 endcidchar\000\202\240\201\100' >"$build/corpus/cmap_fuzz/seed-usecmap"
  printf '<< /Type /Font /Subtype /Type0 /BaseFont /A /Encoding 8 0 R /DescendantFonts [7 0 R] /ToUnicode 8 0 R >>\000<< /Type /Font /Subtype /CIDFontType2 /BaseFont /A /FontDescriptor 4 0 R /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /W [1 [500 600] 10 20 1000 0 2147483647 700] /W2 [1 [-1000 250 880] 5 9 -500 300 800] /DW2 [880 -1000] /CIDToGIDMap 9 0 R >>\000%s\000\000\001\000\002' "$cmap_text" >"$build/corpus/type0_font_fuzz/seed-embedded-cmap"
  printf '<< /Type /Font /Subtype /Type0 /BaseFont /B /Encoding /UniJIS-UCS2-H /DescendantFonts [7 0 R] >>\000<< /Type /Font /Subtype /CIDFontType0 /BaseFont /B /FontDescriptor 4 0 R /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /DW 1000 >>\000\000' >"$build/corpus/type0_font_fuzz/seed-predefined"
fi

# Mesh shadings: kind, BitsPerCoordinate, BitsPerComponent, BitsPerFlag, component count,
# VerticesPerRow, the Decode bytes (units of 4 pixels), then the stream.
if [ ! -e "$build/corpus/mesh_shading_fuzz/seed-free-form" ] && command -v python3 >/dev/null; then
  mkdir -p "$build/corpus/mesh_shading_fuzz"
  /usr/bin/env python3 - "$build/corpus/mesh_shading_fuzz" <<'PY' || true
import sys
d = sys.argv[1]
decode = bytes([0, 10, 0, 10, 0, 1])
tri = bytes([0, 0, 0, 0, 0, 255, 0, 80, 0, 0, 255, 160, 1, 255, 255, 40, 2, 128, 30, 255])
open(d + "/seed-free-form", "wb").write(bytes([0, 8, 8, 8, 0, 3]) + decode + tri)
lattice = bytes(v for r in range(3) for c in range(3) for v in (c * 120, r * 120, (r * 3 + c) * 28))
open(d + "/seed-lattice", "wb").write(bytes([1, 8, 8, 8, 0, 3]) + decode + lattice)
grid = [(0, 0), (1, 0), (2, 0), (3, 0), (3, 1), (3, 2), (3, 3), (2, 3), (1, 3), (0, 3), (0, 2), (0, 1)]
coons = bytes([0]) + bytes(v for x, y in grid for v in (x * 80, y * 70)) + bytes([0, 255, 60, 200])
more = bytes([1]) + bytes(v for x, y in grid[4:] for v in (x * 70 + 10, y * 70 + 5)) + bytes([90, 30])
open(d + "/seed-coons", "wb").write(bytes([2, 8, 8, 8, 0, 0]) + decode + coons + more)
tensor = bytes([0]) + bytes(v for x, y in grid + [(1, 1), (2, 1), (2, 2), (1, 2)] for v in (x * 80, 255 - y * 70)) + bytes([0, 255, 60, 200])
open(d + "/seed-tensor", "wb").write(bytes([3, 8, 8, 8, 0, 0]) + decode + tensor)
PY
fi

# Platform glyphs: flags (collection, sans, vertical, clip), four matrix terms, characters.
if [ ! -e "$build/corpus/platform_glyph_fuzz/seed-vertical" ]; then
  mkdir -p "$build/corpus/platform_glyph_fuzz"
  printf '\031\000\000\024\000\000\000\000\000\000\000\000\000\000\000\354\377\014\060\000\000\000\116\000\000\102\060\000\000' >"$build/corpus/platform_glyph_fuzz/seed-vertical"
  printf '\042\000\000\000\000\000\000\020\000\000\000\360\377\000\000\000\000\055\116\000\000\000\330\000\000' >"$build/corpus/platform_glyph_fuzz/seed-turned"
  # A nearly flat matrix: its inverse steps billions of platform pixels a device pixel.
  printf '\042\000\000\000\000\377\377\377\377\377\000\000\000\000\017\360\377\000\000\000\000\055\116\000\000\000\330\000\000' >"$build/corpus/platform_glyph_fuzz/seed-flat"
fi

# Page layout: many pages of a few pixels with the view far above its page, so that tens of
# thousands of rows are laid out above it.
if [ ! -e "$build/corpus/layout_fuzz/seed-far-above" ]; then
  mkdir -p "$build/corpus/layout_fuzz"
  printf '\113\253\253\253\253\253\253\253\253\253\167\253\113\253\253\253\253\253\243\253\253\253\253\253\253\253\253\353\253\253\253\253\000\000\000\000\000\000\000\000\000\000\253\176\253\253\166\166\166\166\166\166\166\166\166\166\166\166\166\166\166\253\253\253\253' >"$build/corpus/layout_fuzz/seed-far-above"
fi
# A reflowed continuous view of a first page of no width over a window of no height, with the
# view's top inside it: the rows below widen the column past the view placed against it.
if [ ! -e "$build/corpus/layout_fuzz/seed-widened-column" ]; then
  mkdir -p "$build/corpus/layout_fuzz"
  printf '\113\167\253\113\364\003\000\000\000\000\000\000\251\253\253\253\253\162\162\003\240\000\000\000\115\211\306\116\201\367\116\045\000\000\000\000\306\211\000\000\200\116\201\000\044\000\253\017\004\000\000\000\000\000\000\126\166\166\066\000\000\000\000\000\000\000\115\211\306\116\201\367\000\000\000\000\000\017\141\220\044\000\051\253\126\166\166\166\166\166\166\166\166\166\253\253\253\253' >"$build/corpus/layout_fuzz/seed-widened-column"
fi

# Every target runs for the same time; SCRYVA_FUZZ_JOBS targets at once (default: one per
# core), each writing its own log, reported in name order once all have ended.
fuzz_one() {  # fuzz_one TARGET: prints one result line, then the log's tail on a failure
  local target=$1 name corpus log runs limit
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  log="$build/$name.log"
  mkdir -p "$corpus"
  limit=$input_seconds
  # Whole documents render two pages each, fonts, images and all: a real file of some tens of
  # kilobytes takes a few seconds with the sanitizers on a busy machine.
  if [ "$name" = document_render_fuzz ]; then limit=$((input_seconds * 6)); fi
  # A whole-program run opens a file, draws its pages and plays up to 160 steps of input.
  if [ "$name" = program_script_fuzz ]; then limit=$((input_seconds * 6)); fi
  if "$target" -max_total_time="$seconds" -timeout="$limit" -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "$name: ok, ${runs:-?} inputs in ${seconds}s, corpus $(ls "$corpus" | wc -l)"
  else
    echo "$name: FAILED (log: $log)"
    tail -n 40 "$log"
    return 1
  fi
}
export -f fuzz_one
export build seconds input_seconds
results="$build/results"
rm -rf "$results" && mkdir -p "$results"
ls "$build"/tests/fuzz/*_fuzz | xargs -P "${SCRYVA_FUZZ_JOBS:-$(nproc)}" -I{} \
  bash -c 'fuzz_one "$1" >"$2/$(basename "$1")" 2>&1 || touch "$2/$(basename "$1").failed"' \
  _ {} "$results"
for result in "$results"/*_fuzz; do
  cat "$result"
  if [ -e "$result.failed" ]; then status=1; fi
done
exit $status
