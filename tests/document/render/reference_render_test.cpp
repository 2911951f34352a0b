// Pages in forms that real files use and that once drew wrongly, rendered by the tool and
// scored against `mutool draw` as tools/compare_renders.py scores whole pages. The
// same files are seeds of the whole-document render fuzz target (tests/data/fuzz/render/):
// the test checks that the seeds are the fixtures as written here, and rewrites them when
// SCRYVA_WRITE_RENDER_SEEDS is set.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/document/render/reference_page.h"
#include "scryva_build_paths.h"
#include "tests/support/cff_writer.h"
#include "tests/support/external_tools.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/render_score.h"
#include "tests/support/sfnt_writer.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {
namespace {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// 1-bit rows of a w x h bitmap, each padded to whole bytes, bit 7 first: a cross with a bar,
// the shape of a letter scanned at some hundred dots per inch.
std::string BitmapLetter(int w, int h) {
  std::string bits;
  for (int y = 0; y < h; ++y) {
    std::string row(static_cast<size_t>((w + 7) / 8), '\0');
    for (int x = 0; x < w; ++x) {
      const int diagonal = w * y / h;
      const bool on = std::abs(x - diagonal) < 3 || std::abs(x - (w - 1 - diagonal)) < 3 ||
                      (y > h * 2 / 3 && y < h * 2 / 3 + 3);
      if (on) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    bits += row;
  }
  return bits;
}

// The bitmap fonts of typeset papers: a Type 3 font in device-like units (FontMatrix turned
// upside down, Tf 0.24 makes one unit a 300 dpi dot), each glyph an inline 1-bit image mask
// under d1, shown at several sizes.
std::string Type3BitmapGlyphs() {
  TestPdfWriter writer;
  const auto glyph = [](int w, int h) {
    return std::to_string(w + 4) + " 0 0 " + std::to_string(-h) + " " + std::to_string(w) +
           " 0 d1 q " + std::to_string(w) + " 0 0 " + std::to_string(-h) +
           " 0 0 cm BI /W " + std::to_string(w) + " /H " + std::to_string(h) +
           " /BPC 1 /IM true /D [1 0] ID " + BitmapLetter(w, h) + " EI Q";
  };
  writer.AddObject(5, "<< /Type /Font /Subtype /Type3 /FontBBox [0 -41 41 0] /FontMatrix "
                      "[1 0 0 -1 0 0] /CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << /Type "
                      "/Encoding /Differences [65 /a /b] >> /FirstChar 65 /LastChar 66 /Widths "
                      "[41 27] /Resources << >> >>");
  writer.AddStream(6, "<< >>", glyph(37, 41));
  writer.AddStream(7, "<< >>", glyph(23, 30));
  std::string content;
  for (const auto& [size, y] : {std::pair{0.24, 30}, {0.24, 80}, {0.5, 150}, {1.0, 250}}) {
    content += "BT /T3 " + Number(size) + " Tf 20 " + std::to_string(y) +
               " Td (ABABABAB) Tj ET\n";
  }
  return OnePage(writer, "[0 0 200 320]", "<< /Font << /T3 5 0 R >> >>", content);
}

// How a fixture's mask samples are stored.
enum class MaskCoding { kRaw, kFlate, kFlateTiffPredicted };

// A 64 x 48 JPEG colour ramp with a white border, and a 1-bit grey image (of the same size
// unless another is given, coded as asked) whose samples are 1 on a disc in the middle:
// the ramp's picture and the mask that cuts it out, under the mask key `mask_key` (SMask or
// Mask), whose dictionary names DeviceGray unless `colour_space` is false.
std::string JpegThroughOneBitDisc(const char* mask_key, int mask_width = 64, int mask_height = 48,
                                  MaskCoding coding = MaskCoding::kRaw, bool colour_space = true) {
  TestPdfWriter writer;
  constexpr int kWidth = 64;
  constexpr int kHeight = 48;
  const auto on_disc = [](double x, double y) {
    return (x - 32) * (x - 32) + (y - 24) * (y - 24) < 400;
  };
  const std::string jpeg = RgbJpeg(kWidth, kHeight, [&](int x, int y, uint8_t* rgb) {
    const bool border = !on_disc(x, y) && (x - 32) * (x - 32) + (y - 24) * (y - 24) < 900;
    rgb[0] = border ? 255 : static_cast<uint8_t>(x * 4);
    rgb[1] = border ? 255 : static_cast<uint8_t>(y * 5);
    rgb[2] = border ? 255 : 128;
  });
  // Mask samples at their centres in the picture's samples.
  const double sx = static_cast<double>(kWidth) / mask_width;
  const double sy = static_cast<double>(kHeight) / mask_height;
  // With the TIFF predictor each bit is stored as its difference from the bit on its left
  // (for one bit, whether they differ).
  const bool predicted = coding == MaskCoding::kFlateTiffPredicted;
  std::string mask;
  for (int y = 0; y < mask_height; ++y) {
    bool left = false;
    for (int byte = 0; byte < (mask_width + 7) / 8; ++byte) {
      uint8_t bits = 0;
      for (int bit = 0; bit < 8 && byte * 8 + bit < mask_width; ++bit) {
        const bool on = on_disc((byte * 8 + bit + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5);
        if (predicted ? on != left : on) bits |= 0x80 >> bit;
        left = on;
      }
      mask += static_cast<char>(bits);
    }
  }
  const std::string parameters =
      predicted ? " /DecodeParms << /Predictor 2 /Colors 1 /BitsPerComponent 1 /Columns " +
                      std::to_string(mask_width) + " >>"
                : "";
  writer.AddStream(5, std::string("<< /Type /XObject /Subtype /Image /Width 64 /Height 48 "
                                  "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /") +
                          mask_key + " 6 0 R >>",
                   jpeg);
  writer.AddStream(6, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(mask_width) +
                          " /Height " + std::to_string(mask_height) +
                          (colour_space ? " /ColorSpace /DeviceGray" : "") +
                          " /BitsPerComponent 1" + parameters + " >>",
                   mask, coding != MaskCoding::kRaw);
  return OnePage(writer, "[0 0 240 190]", "<< /XObject << /Im0 5 0 R >> >>",
                 "q 200 0 0 150 20 20 cm /Im0 Do Q");
}

// A JPEG image whose soft mask has one bit per sample: a disc cut out of a colour ramp.
std::string JpegWithOneBitSoftMask() { return JpegThroughOneBitDisc("SMask"); }

// The same disc as a Mask that is a grey image, not an image mask: the references let the
// picture through where its samples are 1, as through the soft mask.
std::string JpegWithOneBitGreyMask() { return JpegThroughOneBitDisc("Mask"); }

// The grey-image Mask as real files write it: finer than the picture, rows not whole bytes
// (250 x 187 samples), Flate-coded; the picture shows through it as through the same-sized one.
std::string JpegWithFinerOneBitGreyMask() {
  return JpegThroughOneBitDisc("Mask", 250, 187, MaskCoding::kFlate);
}

// The finer grey-image Mask Flate-coded through the TIFF predictor, one bit a sample: the
// mask's rows are decoded, not refused, and the picture shows through them.
std::string JpegWithTiffPredictedOneBitGreyMask() {
  return JpegThroughOneBitDisc("Mask", 101, 77, MaskCoding::kFlateTiffPredicted);
}

// A grey-image Mask that names no colour space and does not say ImageMask: still a grey
// image, so the disc lets the picture through; read as an image mask, only the white ring
// and the ramp around it would show.
std::string JpegWithOneBitMaskWithoutColourSpace() {
  return JpegThroughOneBitDisc("Mask", 64, 48, MaskCoding::kRaw, false);
}

// Inline images whose dictionaries hold keys both abbreviated and in full, with different
// values: a 10 x 10 RGB checker under /W 20 /H 20 /CS /G, and a grey image whose /D and
// /Decode disagree.
std::string InlineImageWithBothKeyForms() {
  TestPdfWriter writer;
  std::string checker;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      checker += static_cast<char>((x + y) % 2 != 0 ? 255 : 0);
      checker += '\0';
      checker += static_cast<char>(x % 2 != 0 ? 255 : 0);
    }
  }
  std::string stripes;
  for (int row = 0; row < 8; ++row) stripes += "\x0F\xF0";
  const std::string content =
      "q 100 0 0 100 20 20 cm BI /W 20 /Width 10 /H 20 /Height 10 /BPC 8 /CS /G "
      "/ColorSpace /RGB /I true /Interpolate false ID " + checker + " EI Q\n"
      "q 100 0 0 50 130 20 cm BI /W 16 /H 8 /BPC 1 /CS /G /D [0 1] /Decode [1 0] ID " +
      stripes + " EI Q\n";
  return OnePage(writer, "[0 0 250 140]", "<< >>", content);
}

// Inline images whose dictionaries give a key both abbreviated and in full, one of them a name
// where a number belongs, between images that draw, and a red square drawn last: the unreadable
// ones are left out with a warning, and the page draws on to the square.
std::string InlineImagesWithNamesForNumbers() {
  TestPdfWriter writer;
  const std::string grey = "\x20\x60\xA0\xE0";
  std::string content;
  const char* const dictionaries[] = {
      "/W 2 /Width 2 /H 2 /BPC 8 /BitsPerComponent 8 /CS /G /ColorSpace /DeviceGray",
      "/W 2 /Width /2 /H 2 /BPC 8 /CS /G",
      "/W 2 /H 2 /BPC 8 /BitsPerComponent /8 /CS /G",
      "/W 2 /H 2 /IM true /ImageMask /true",
      "/W 2.0 /H 2 /BPC 8 /CS /G /F /AHx /Filter /ASCIIHexDecode /L 9 /Length 9",
  };
  int x = 10;
  for (const char* dictionary : dictionaries) {
    const bool hex = std::string(dictionary).find("AHx") != std::string::npos;
    content += "q 30 0 0 30 " + std::to_string(x) + " 40 cm BI " + dictionary + " ID " +
               (hex ? std::string("2060A0E0>") : grey) + " EI Q\n";
    x += 40;
  }
  return OnePage(writer, "[0 0 210 100]", "<< >>", content + "1 0 0 rg 90 5 30 30 re f\n");
}

// Inline images whose data do not end where their size says, each followed by a red square and
// a line of text: the image ends at the EI after its data and the page draws on. The image is
// an 8 x 8 grey ramp (samples 0 to 252, with one 'E' and 'I' pair among them) at the left.
std::string InlineImageDataEndPage(const std::string& dictionary, const std::string& data,
                                   const std::string& more_content = "") {
  TestPdfWriter writer;
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::string content = "q 80 0 0 80 10 10 cm BI /W 8 /H 8 /BPC 8 /CS /G " + dictionary +
                              " ID " + data + " EI Q\n" + more_content +
                              "1 0 0 rg 110 10 30 30 re f\n"
                              "BT /F1 12 Tf 110 60 Td (drawn on) Tj ET\n";
  return OnePage(writer, "[0 0 200 100]", "<< /Font << /F1 5 0 R >> >>", content);
}

std::string InlineRampSamples() {
  std::string samples;
  for (int i = 0; i < 64; ++i) samples += static_cast<char>(i * 4);
  samples[17] = 'E';
  samples[18] = 'I';
  return samples;
}

std::string InlineRampHex() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : InlineRampSamples()) {
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return hex;
}

// Base-85 digits of `samples`, three groups to a line (whole groups: no partial group at the
// end).
std::string Ascii85Lines(const std::string& samples) {
  std::string digits;
  for (size_t i = 0; i + 4 <= samples.size(); i += 4) {
    uint32_t value = 0;
    for (size_t j = 0; j < 4; ++j) value = value << 8 | static_cast<uint8_t>(samples[i + j]);
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + value % 85);
      value /= 85;
    }
    digits.append(group, 5);
    if (i % 12 == 8) digits += '\n';
  }
  return digits;
}

// The full key wins: the ramp's hex digits are read as base-85 digits that never end.
std::string InlineImageFiltersDisagreeing() {
  return InlineImageDataEndPage("/F [/AHx] /Filter [/A85]", InlineRampHex() + ">");
}

std::string InlineImageAscii85WithoutEnd() {
  return InlineImageDataEndPage("/F /A85", Ascii85Lines(InlineRampSamples()));
}

// A Length that says six bytes more than the rows hold, and data written to it.
std::string InlineImageWrongLength() {
  return InlineImageDataEndPage("/L 70", InlineRampSamples() + "\x01\x02\x03\x04\x05\x06");
}

// Three bytes short: the EI is read as the last samples, and the image ends at the next one,
// a second image's (which is not drawn).
std::string InlineImageDataShort() {
  return InlineImageDataEndPage(
      "", InlineRampSamples().substr(0, 61),
      "q 30 0 0 30 160 10 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x40\x80 EI Q\n");
}

std::string InlineImageDataLong() {
  return InlineImageDataEndPage("", InlineRampSamples() + "\x90\x91\x92");
}

// Base-85 digits without their end marker, whose second line begins "EI)": an "EI" after white
// space, but not before it. The data are read through it, up to the EI after them.
std::string InlineImageEIInsideData() {
  std::string samples = InlineRampSamples();
  // The four bytes whose group is "EI)!!": 36 x 85^4 + 40 x 85^3 + 8 x 85^2.
  const uint32_t value = 36u * 52200625u + 40u * 614125u + 8u * 7225u;
  for (int j = 0; j < 4; ++j) samples[12 + j] = static_cast<char>(value >> (24 - 8 * j));
  const std::string digits = Ascii85Lines(samples);
  EXPECT_NE(digits.find("\nEI)!!"), std::string::npos);
  return InlineImageDataEndPage("/F /A85", digits);
}

// Fills that enclose nothing (rectangles of no width or height, a closed line) beside one
// that does: the references leave no mark where nothing is enclosed.
std::string ZeroAreaFills() {
  TestPdfWriter writer;
  return OnePage(writer, "[0 0 99 99]", "<< >>",
                 "0 g 40 40 40 0 re f 40 50.3 40 0 re f 45 55 0 30 re f 60.6 55 0 30 re f "
                 "10 80 m 90 86 l h f 10 10 m 30 10 l 50 10 l f* 5 5 20 20 re f");
}

// Fills of one colour that meet along edges inside pixels (rectangles side by side at a third
// of a point, triangles sharing slanted edges): the references show no seam where they meet,
// nor a darker border where one edge covers a third of a pixel.
std::string AbuttingFills() {
  TestPdfWriter writer;
  return OnePage(writer, "[0 0 100 100]", "<< >>",
                 "0 0 1 rg 10 10 23.3 40 re f 33.3 10 23.3 40 re f 56.6 10 23.4 40 re f "
                 "10 60 m 50 60 l 30 90 l h f 50 60 m 30 90 l 70 90 l h f "
                 "70 90 m 50 60 l 90 60 l h f");
}

// Zero-width lines (the thinnest a device draws) lying exactly on pixel edges at 72 dpi, and
// lines between them.
std::string HairlinesOnPixelEdges() {
  TestPdfWriter writer;
  return OnePage(writer, "[0 0 99 99]", "<< >>",
                 "0 w 0 G 9 9 m 90 9 l S 9 30 m 90 30 l S 15 45 m 15 90 l S 30 45 m 30 90 l S "
                 "45.3 45 m 45.3 90 l S 60 45 m 90 75 l S");
}

// Text in standard fonts that the file does not embed, at sizes of body text and headings:
// the references draw them with the installed fonts of the same metrics, whose shapes a
// substitute bent to the widths does not match closely enough.
std::string StandardFontText() {
  TestPdfWriter writer;
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.AddObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>");
  writer.AddObject(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  return OnePage(writer, "[0 0 300 120]", "<< /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >> >>",
                 "BT /F2 24 Tf 10 90 Td (Standard fonts) Tj /F1 11 Tf 0 -25 Td "
                 "(The quick brown fox jumps over the lazy dog.) Tj /F3 10 Tf 0 -20 Td "
                 "(int main\\(void\\) { return 0; }) Tj /F1 8 Tf 0 -18 Td "
                 "(Small print: 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ) Tj ET");
}

// A CID-keyed CFF program inside an OpenType wrapper: glyph 1 holds CID 50 (a square) and
// glyph 2 CID 51 (a bar), so a font that takes CIDs for glyph numbers draws nothing.
std::string CidCffInOpenType() {
  TestPdfWriter writer;
  const Bytes square = Cat({CsInt(500), CsInt(100), CsInt(0), CsOp(21), CsInt(300), CsOp(6),
                            CsInt(300), CsOp(7), CsInt(-300), CsOp(6), CsOp(14)});
  const Bytes bar = Cat({CsInt(500), CsInt(50), CsInt(0), CsOp(21), CsInt(100), CsOp(6),
                         CsInt(700), CsOp(7), CsInt(-100), CsOp(6), CsOp(14)});
  CffFixture fixture;
  fixture.cid_keyed = true;
  fixture.fd_privates = {Bytes{}};
  fixture.top_dict = Cat({DictInt(0), DictInt(0), DictInt(500), DictInt(750), DictOp(5)});
  fixture.glyphs = {{"", 0, Cat({CsInt(0), CsOp(14)})}, {"", 50, square}, {"", 51, bar}};
  fixture.sfnt_offset = 64;
  const Bytes program = WriteCff(fixture);
  writer.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Squares /Encoding "
                      "/Identity-H /DescendantFonts [6 0 R] >>");
  writer.AddObject(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /ABCDEF+Squares "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                      ">> /FontDescriptor 7 0 R /DW 600 >>");
  writer.AddObject(7, "<< /Type /FontDescriptor /FontName /ABCDEF+Squares /Flags 4 /FontBBox "
                      "[0 0 500 750] /ItalicAngle 0 /Ascent 750 /Descent 0 /CapHeight 700 "
                      "/StemV 80 /FontFile3 8 0 R >>");
  writer.AddStream(8, "<< /Subtype /OpenType >>", std::string(program.begin(), program.end()));
  return OnePage(writer, "[0 0 300 80]", "<< /Font << /F1 5 0 R >> >>",
                 "BT /F1 36 Tf 10 25 Td <00320033003200330032> Tj ET");
}

// A page of colour swatches in coordinates up to 70,000 drawn at 1/512: past 32,767 the
// numbers cannot be held, so the page warns; the swatches within the range draw where the
// references draw them.
std::string SwatchesPastTheNumberRange() {
  TestPdfWriter writer;
  std::string content = "q 0.001953125 0 0 0.001953125 10 10 cm";
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 3; ++j) {
      content += " " + Number(i / 5.0) + " " + Number(j / 2.0) + " 0.5 rg " +
                 std::to_string(i * 12000) + " " + std::to_string(j * 12000) +
                 " 10000 10000 re f";
    }
  }
  return OnePage(writer, "[0 0 150 100]", "<< >>", content + " Q");
}

// Three TrueType fonts whose glyph 2 is a square and glyph 3 a bar (0 and 1 are empty),
// each showing WinAnsi codes: a Macintosh table only, holding Oslash at its MacRoman code
// 0xAF and the empty glyph 1 at 0xD8 (WinAnsi's Oslash); a high-byte mapping (format 2)
// Windows table; and Differences of "uni" names over the codes, read through the Unicode
// table (BAAB).
std::string TrueTypeCharacterMaps() {
  TestPdfWriter writer;
  TrueTypeSpec spec;
  spec.glyphs = {{}, {}, SimpleGlyph({{{50, 0}, {50, 700}, {550, 700}, {550, 0}}}),
                 SimpleGlyph({{{250, 0}, {250, 700}, {350, 700}, {350, 0}}})};
  const SfntBytes mac_to_empty = CmapFormat0(std::vector<uint8_t>(256, 1));
  std::vector<uint8_t> mac_oslash(256, 1);
  mac_oslash[0xAF] = 2;
  mac_oslash[0x41] = 3;
  std::vector<uint8_t> mac_letters(256, 0);
  mac_letters[0x41] = 2;
  mac_letters[0x42] = 3;
  const SfntBytes unicode = CmapFormat4({{0x41, 0x42, 2 - 0x41, {}}, {0xFFFF, 0xFFFF, 1, {}}});
  const SfntBytes cmaps[] = {
      CmapTable({{1, 0, CmapFormat0(mac_oslash)}}),
      CmapTable({{3, 1, CmapFormat2({0x41, 0, {2, 3}})}, {1, 0, mac_to_empty}}),
      CmapTable({{3, 1, unicode}, {1, 0, CmapFormat0(mac_letters)}}),
  };
  const char* const encodings[] = {"/WinAnsiEncoding", "/WinAnsiEncoding",
                                   "<< /Differences [65 /uni0042 /uni0041] >>"};
  std::string widths;
  for (int code = 65; code <= 216; ++code) widths += "600 ";
  std::string fonts;
  std::string content = "BT /F1 36 Tf 10 100 Td";
  for (int i = 0; i < 3; ++i) {
    const int font = 5 + 3 * i;
    auto tables = TrueTypeTables(spec);
    tables["cmap"] = cmaps[i];
    const SfntBytes program = WriteSfnt(tables);
    const std::string name = "/Shapes" + std::to_string(i);
    writer.AddObject(font, "<< /Type /Font /Subtype /TrueType /BaseFont " + name +
                               " /FirstChar 65 /LastChar 216 /Widths [" + widths + "] /Encoding " +
                               encodings[i] + " /FontDescriptor " + std::to_string(font + 1) +
                               " 0 R >>");
    writer.AddObject(font + 1, "<< /Type /FontDescriptor /FontName " + name +
                                   " /Flags 32 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
                                   "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 "
                                   "/FontFile2 " + std::to_string(font + 2) + " 0 R >>");
    writer.AddStream(font + 2, "<< >>", std::string(program.begin(), program.end()));
    fonts += " /F" + std::to_string(i + 1) + " " + std::to_string(font) + " 0 R";
    content += " /F" + std::to_string(i + 1) + (i == 0 ? " 36 Tf <D841D841> Tj" : " 36 Tf (ABBA) Tj") + " 0 -40 Td";
  }
  return OnePage(writer, "[0 0 300 150]", "<< /Font <<" + fonts + " >> >>", content + " ET");
}

// A TrueType font whose bar glyph carries a program that moves its right edge 12 pixels to the
// right at the size it is hinted for (3 pixels of the page's 48-pixel em when hinted four times
// as large). The references draw page text from the outlines as designed: the bars stay narrow.
std::string TrueTypeGlyphProgramsUnused() {
  TestPdfWriter writer;
  TrueTypeSpec spec;
  // SVTCA[x]; PUSHB 2, SLOOP; PUSHW 2 3 768; SHPIX: points 2 and 3 move 12 pixels (26.6).
  const SfntBytes shift_right = {0x01, 0xB0, 2, 0x17, 0xBA, 0, 2, 0, 3, 0x03, 0x00, 0x38};
  spec.glyphs = {{}, SimpleGlyph({{{100, 0}, {100, 700}, {200, 700}, {200, 0}}}, shift_right)};
  spec.maxp[10] = 64;  // maxSizeOfInstructions
  auto tables = TrueTypeTables(spec);
  std::vector<uint8_t> mac_a(256, 0);
  mac_a['A'] = 1;
  tables["cmap"] = CmapTable({{1, 0, CmapFormat0(mac_a)}});
  const SfntBytes program = WriteSfnt(tables);
  writer.AddObject(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Bars /FirstChar 65 "
                      "/LastChar 65 /Widths [500] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>");
  writer.AddObject(6, "<< /Type /FontDescriptor /FontName /Bars /Flags 32 /FontBBox [0 -200 1000 "
                      "800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 "
                      "/FontFile2 7 0 R >>");
  writer.AddStream(7, "<< >>", std::string(program.begin(), program.end()));
  return OnePage(writer, "[0 0 200 100]", "<< /Font << /F1 5 0 R >> >>",
                 "BT /F1 36 Tf 10 55 Td (AAAAAAAAAA) Tj 0 -40 Td (AAAAAAAAAA) Tj ET");
}

// A CID font whose W array defines CID 51 before a range over 0 to 100 that encloses it, then
// two ranges after: the range decides the CIDs before 51 only; CID 52 takes DW, as both
// references draw it (a square at 50 and 52, a bar at 51).
std::string CidWidthsOverlapping() {
  TestPdfWriter writer;
  const Bytes square = Cat({CsInt(500), CsInt(100), CsInt(0), CsOp(21), CsInt(300), CsOp(6),
                            CsInt(300), CsOp(7), CsInt(-300), CsOp(6), CsOp(14)});
  const Bytes bar = Cat({CsInt(500), CsInt(50), CsInt(0), CsOp(21), CsInt(100), CsOp(6),
                         CsInt(700), CsOp(7), CsInt(-100), CsOp(6), CsOp(14)});
  CffFixture fixture;
  fixture.cid_keyed = true;
  fixture.fd_privates = {Bytes{}};
  fixture.top_dict = Cat({DictInt(0), DictInt(0), DictInt(500), DictInt(750), DictOp(5)});
  fixture.glyphs = {{"", 0, Cat({CsInt(0), CsOp(14)})}, {"", 50, square}, {"", 51, bar}, {"", 52, square}};
  const Bytes program = WriteCff(fixture);
  writer.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Squares /Encoding "
                      "/Identity-H /DescendantFonts [6 0 R] >>");
  writer.AddObject(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /ABCDEF+Squares "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                      ">> /FontDescriptor 7 0 R /DW 600 /W [51 [300] 0 100 900 101 [500] 102 200 "
                      "500] >>");
  writer.AddObject(7, "<< /Type /FontDescriptor /FontName /ABCDEF+Squares /Flags 4 /FontBBox "
                      "[0 0 500 750] /ItalicAngle 0 /Ascent 750 /Descent 0 /CapHeight 700 "
                      "/StemV 80 /FontFile3 8 0 R >>");
  writer.AddStream(8, "<< /Subtype /CIDFontType0C >>", std::string(program.begin(), program.end()));
  return OnePage(writer, "[0 0 300 80]", "<< /Font << /F1 5 0 R >> >>",
                 "BT /F1 36 Tf 10 25 Td <00320033003400320034003300320034> Tj ET");
}

struct Fixture {
  const char* name;
  std::string (*write)();
  int dpi = 96;
};

const Fixture kFixtures[] = {
    {"type3-bitmap-glyphs", Type3BitmapGlyphs},
    {"jpeg-one-bit-soft-mask", JpegWithOneBitSoftMask},
    {"jpeg-one-bit-grey-mask", JpegWithOneBitGreyMask},
    {"jpeg-finer-one-bit-grey-mask", JpegWithFinerOneBitGreyMask},
    {"jpeg-tiff-predicted-one-bit-grey-mask", JpegWithTiffPredictedOneBitGreyMask},
    {"jpeg-one-bit-mask-without-colour-space", JpegWithOneBitMaskWithoutColourSpace},
    {"inline-image-both-key-forms", InlineImageWithBothKeyForms},
    {"cid-cff-in-opentype", CidCffInOpenType},
    {"zero-area-fills", ZeroAreaFills},
    {"abutting-fills", AbuttingFills},
    {"hairlines-on-pixel-edges", HairlinesOnPixelEdges, 72},
    {"standard-font-text", StandardFontText},
    {"truetype-character-maps", TrueTypeCharacterMaps},
    {"truetype-glyph-programs-unused", TrueTypeGlyphProgramsUnused},
    {"cid-widths-overlapping", CidWidthsOverlapping},
};

// Inline images whose data do not end at their EI: each draws as the reference draws it, and
// the page goes on after it.
const Fixture kInlineImageDataEndFixtures[] = {
    {"inline-image-filters-disagreeing", InlineImageFiltersDisagreeing},
    {"inline-image-ascii85-without-end", InlineImageAscii85WithoutEnd},
    {"inline-image-wrong-length", InlineImageWrongLength},
    {"inline-image-data-short", InlineImageDataShort},
    {"inline-image-data-long", InlineImageDataLong},
    {"inline-image-ei-inside-data", InlineImageEIInsideData},
};

// Fixtures that are seeds too but cannot be drawn as the references draw them.
const Fixture kWarningFixtures[] = {
    {"swatches-past-the-number-range", SwatchesPastTheNumberRange},
    {"inline-images-with-names-for-numbers", InlineImagesWithNamesForNumbers},
};

TEST(ReferenceRenderTest, FixturesAreDrawnAsTheReferenceDrawsThem) {
  if (!ToolAvailable("mutool")) GTEST_SKIP() << "mutool missing";
  ScratchDirectory scratch;
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    ExpectDrawnAsMutoolDraws(scratch, fixture.name, fixture.write(), fixture.dpi);
  }
}

TEST(ReferenceRenderTest, InlineImagesEndAtTheirEIAndThePageDrawsOn) {
  if (!ToolAvailable("mutool")) GTEST_SKIP() << "mutool missing";
  ScratchDirectory scratch;
  for (const Fixture& fixture : kInlineImageDataEndFixtures) {
    SCOPED_TRACE(fixture.name);
    std::string output;
    ExpectDrawnAsMutoolDraws(scratch, fixture.name, fixture.write(), fixture.dpi, &output);
    EXPECT_EQ(output.find("drawing stopped"), std::string::npos) << output;
    // The red square after the image (user 110 to 140, 10 to 40) is drawn.
    const std::optional<RgbImage> ours = RenderWithTool(
        SCRYVA_TOOL_PATH, scratch.File(std::string(fixture.name) + ".pdf"),
        scratch.File("square.png"), 96, nullptr);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ColourAtPoint(*ours, 125, 25, 100, 96), (std::vector<int>{255, 0, 0}));
  }
}

TEST(ReferenceRenderTest, NumbersPastTheRangeWarnAndWhatFitsIsDrawn) {
  ScratchDirectory scratch;
  const std::string pdf = scratch.File("swatches.pdf");
  ASSERT_TRUE(WriteFile(pdf, SwatchesPastTheNumberRange()));
  std::string output;
  const std::optional<RgbImage> ours =
      RenderWithTool(SCRYVA_TOOL_PATH, pdf, scratch.File("ours.png"), 96, &output);
  ASSERT_TRUE(ours) << output;
  EXPECT_NE(output.find("warning: numbers beyond +-32767 clamped"), std::string::npos) << output;
  // The first swatch (0, 0, 0.5) spans user 10 to 29.5 each way; the third of the first row,
  // x from 24,000, reaches past the range and stops at 32,767 (user 74), short of the
  // fourth's place at 80.
  const auto at = [&](double x, double y) { return ColourAtPoint(*ours, x, y, 100, 96); };
  const std::vector<int> first = at(20, 20);
  EXPECT_LT(first[0], 40);
  EXPECT_GT(first[2], 100);
  const std::vector<int> third = at(65, 20);
  EXPECT_GT(third[0], 80);
  EXPECT_EQ(at(78, 20), (std::vector<int>{255, 255, 255}));
}

TEST(ReferenceRenderTest, UnreadableInlineImagesAreLeftOutAndThePageDrawsOn) {
  ScratchDirectory scratch;
  const std::string pdf = scratch.File("inline.pdf");
  ASSERT_TRUE(WriteFile(pdf, InlineImagesWithNamesForNumbers()));
  std::string output;
  const std::optional<RgbImage> ours =
      RenderWithTool(SCRYVA_TOOL_PATH, pdf, scratch.File("ours.png"), 96, &output);
  ASSERT_TRUE(ours) << output;
  EXPECT_NE(output.find("warning: images not drawn"), std::string::npos) << output;
  // 96 dpi: a point is 4/3 pixels, and y runs down from the top of the 100-point page.
  const auto at = [&](double x, double y) { return ColourAtPoint(*ours, x, y, 100, 96); };
  EXPECT_EQ(at(105, 20), (std::vector<int>{255, 0, 0}));
  // The first image and the last draw (grey); the three between are left out (white).
  EXPECT_LT(at(17, 62)[0], 128);
  EXPECT_LT(at(177, 62)[0], 128);
  for (const double x : {57.0, 97.0, 137.0}) EXPECT_EQ(at(x, 62), (std::vector<int>{255, 255, 255}));
}

// Files that whole-document fuzzing found to overflow while rendering, kept among the seeds as
// found: each ends with a picture or a clear error, and a sanitized build reports nothing.
TEST(ReferenceRenderTest, FuzzFindingsAmongTheSeedsEndCleanly) {
  const std::string folder = std::string(SCRYVA_SOURCE_DIR) + "/tests/data/fuzz/render/";
  ScratchDirectory scratch;
  // A page box 32,768 units wide and of no height: measured, then refused as empty.
  for (const char* name : {"page-box-overflow"}) {
    SCOPED_TRACE(name);
    std::string output;
    const std::optional<RgbImage> ours = RenderWithTool(
        SCRYVA_TOOL_PATH, folder + name + ".pdf", scratch.File("ours.png"), 48, &output);
    EXPECT_TRUE(ours || output.find("error: ") == 0) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
  }
}

TEST(ReferenceRenderTest, FuzzSeedsAreTheFixtures) {
  std::vector<Fixture> fixtures(std::begin(kFixtures), std::end(kFixtures));
  fixtures.insert(fixtures.end(), std::begin(kInlineImageDataEndFixtures),
                  std::end(kInlineImageDataEndFixtures));
  fixtures.insert(fixtures.end(), std::begin(kWarningFixtures), std::end(kWarningFixtures));
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    ExpectSeedIsFixture(fixture.name, fixture.write());
  }
}

}  // namespace
}  // namespace scryva::testing
