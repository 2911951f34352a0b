#pragma once
// Pages whose glyphs can be read back from pixels: every character of an alphabet is drawn as
// a glyph of as many upright bars as its place in the alphabet (the first one bar, the
// second two...), a space as an empty glyph. Lines of right-to-left text are drawn as
// producers draw them, left to right in the order they are seen, each line in one string, word
// by word, as a TJ of kerned strings in a clipped marked group of its own, in pieces, or letter
// by letter; a ToUnicode map gives the characters.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sfnt_writer.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/support/utf8_text.h"

namespace scryva::testing {

// Bars of 60 units every 140, then a gap of 240 to the next glyph; a space is 300 wide.
inline constexpr int kBarWidth = 60;
inline constexpr int kBarPitch = 140;
inline constexpr int kBarGlyphGap = 240;
inline constexpr int kBarSpaceAdvance = 300;

inline int BarGlyphAdvance(int bars) {
  return bars == 0 ? kBarSpaceAdvance : (bars - 1) * kBarPitch + kBarWidth + kBarGlyphGap;
}

// The alphabet of a page: glyph i + 1 draws alphabet[i] with i + 1 bars, or none for a space.
struct BarAlphabet {
  std::u32string letters;
  int GlyphOf(char32_t c) const {
    const size_t i = letters.find(c);
    return i == std::u32string::npos ? 0 : static_cast<int>(i) + 1;
  }
  int BarsOf(char32_t c) const { return c == U' ' ? 0 : GlyphOf(c); }
};

// The font's glyphs: glyph 0 empty, then glyph i + 1 of alphabet[i]'s bars.
inline TrueTypeSpec BarGlyphSpec(const BarAlphabet& alphabet) {
  TrueTypeSpec spec;
  // Room for a glyph of a bar per letter: a contour of four points each.
  spec.maxp[0] = static_cast<uint16_t>(4 * alphabet.letters.size());
  spec.maxp[1] = static_cast<uint16_t>(alphabet.letters.size());
  spec.glyphs.push_back({});
  spec.advances.push_back(600);
  for (const char32_t c : alphabet.letters) {
    const int bars = alphabet.BarsOf(c);
    std::vector<QuadContour> contours;
    for (int b = 0; b < bars; ++b) {
      const auto x0 = static_cast<int16_t>(b * kBarPitch);
      const auto x1 = static_cast<int16_t>(x0 + kBarWidth);
      contours.push_back({{x0, 0}, {x0, 700}, {x1, 700}, {x1, 0}});
    }
    spec.glyphs.push_back(contours.empty() ? SfntBytes{} : SimpleGlyph(contours));
    spec.advances.push_back(static_cast<uint16_t>(BarGlyphAdvance(bars)));
  }
  return spec;
}

inline std::string BarGlyphFont(const BarAlphabet& alphabet) {
  const SfntBytes bytes = WriteTrueType(BarGlyphSpec(alphabet));
  return std::string(bytes.begin(), bytes.end());
}

// The objects of a Type 0 font that draws `alphabet` in bar glyphs, numbered from `first` (the
// font) to first + 4 (its ToUnicode map); `widths` is the content of the font's W array.
struct BarFontObjects {
  std::map<int, std::string> objects;
  std::map<int, std::pair<std::string, std::string>> streams;  // dictionary, data
};

inline BarFontObjects WriteBarType0Font(const BarAlphabet& alphabet, int first,
                                        const std::string& widths) {
  const auto ref = [&](int offset) { return std::to_string(first + offset) + " 0 R"; };
  std::string to_unicode;
  for (const char32_t c : alphabet.letters) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n", alphabet.GlyphOf(c),
                  static_cast<unsigned>(c));
    to_unicode += entry;
  }
  BarFontObjects font;
  font.objects[first] = "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Bars /Encoding "
                        "/Identity-H /DescendantFonts [" + ref(1) + "] /ToUnicode " + ref(4) +
                        " >>";
  font.objects[first + 1] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Bars /CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity /DW 600 "
      "/W [" + widths + "] /FontDescriptor " + ref(2) + " >>";
  font.objects[first + 2] =
      "<< /Type /FontDescriptor /FontName /ABCDEF+Bars /Flags 4 /FontBBox [0 -200 3000 800] "
      "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 " + ref(3) +
      " >>";
  font.streams[first + 3] = {"<< >>", BarGlyphFont(alphabet)};
  font.streams[first + 4] = {
      "<< >>", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
               "/CMapName /Test-UCS def /CMapType 2 def\n1 begincodespacerange <0000> <FFFF> "
               "endcodespacerange\n" + std::to_string(alphabet.letters.size()) +
                   " beginbfchar\n" + to_unicode +
                   "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n"};
  return font;
}

// How a right-to-left line is seen, drawn left to right: back to front, with its runs of
// digits kept in their order and its brackets turned.
inline std::u32string SeenOrder(const std::u32string& line) {
  std::u32string seen(line.rbegin(), line.rend());
  for (size_t i = 0; i < seen.size();) {
    if (seen[i] < U'0' || seen[i] > U'9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < seen.size() && seen[j] >= U'0' && seen[j] <= U'9') ++j;
    std::reverse(seen.begin() + static_cast<std::ptrdiff_t>(i),
                 seen.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
  for (char32_t& c : seen) {
    if (c == U'(') c = U')'; else if (c == U')') c = U'('; else if (c == U'[') c = U']'; else if (c == U']') c = U'[';
  }
  return seen;
}

enum class RightToLeftDrawing {
  kLineByLine,
  kWordByWordFromTheRight,
  kWordByWordFromTheLeft,
  // As word processors export tagged text: each line one TJ in a text object of its own,
  // clipped to the line's box inside a marked group, and a lone space drawn just left of the
  // line in a second group.
  kLineByLineInClippedMarkedGroups,
  // As producers that split strings anywhere, inside words and numbers: each line from the
  // left in pieces of two glyphs, the strings of one TJ array or an operation each.
  kTwoGlyphStringsOfOneArray,
  kTwoGlyphOperations,
  // As producers that place every glyph on its own: each letter of a line by an operation of
  // its own, from the line's right end; a space is only the room it leaves.
  kLetterByLetterFromTheRight,
};

// A page of `lines` (in reading order) in F1 at `size` points from the top, each line ending
// at x = 580, drawn as `drawing` says.
inline std::string WriteRightToLeftBarPage(const BarAlphabet& alphabet,
                                           const std::vector<std::u32string>& lines,
                                           RightToLeftDrawing drawing, double size = 20) {
  const auto hex = [&](const std::u32string& text) {
    std::string out = "<";
    char code[8];
    for (const char32_t c : text) {
      std::snprintf(code, sizeof code, "%04X", alphabet.GlyphOf(c));
      out += code;
    }
    return out + ">";
  };
  const auto width = [&](const std::u32string& text) {
    double w = 0;
    for (const char32_t c : text) w += BarGlyphAdvance(alphabet.BarsOf(c)) * size / 1000;
    return w;
  };
  const bool grouped = drawing == RightToLeftDrawing::kLineByLineInClippedMarkedGroups;
  std::string content = grouped ? "" : "BT /F1 " + std::to_string(size) + " Tf\n";
  char place[160];
  double y = 740;
  int mcid = 0;
  for (const std::u32string& line : lines) {
    if (grouped) {
      const std::u32string seen = SeenOrder(line);
      const double left = 580 - width(seen);
      const double space = width(U" ");
      // The clip reaches a little past the line, as the exporter's line boxes do.
      std::snprintf(place, sizeof place,
                    "/P <</MCID %d>> BDC q %.3f %.3f %.3f %.3f re W* n BT /F1 %.3f Tf "
                    "1 0 0 1 %.3f %.3f Tm [",
                    mcid++, left - 1, y - 0.3 * size, width(seen) + 2, 1.3 * size, size, left,
                    y);
      // The exporter kerns pairs of letters: the line's array holds strings of a few glyphs,
      // split between two letters.
      const auto letter = [](char32_t c) { return c >= 0x0590; };
      std::string strings;
      size_t start = 0;
      for (size_t i = 1; i <= seen.size(); ++i) {
        if (i < seen.size() && !(i - start >= 3 && letter(seen[i - 1]) && letter(seen[i]))) {
          continue;
        }
        strings += (start == 0 ? "" : " 0 ") + hex(seen.substr(start, i - start));
        start = i;
      }
      content += place + strings + "] TJ ET Q EMC\n";
      std::snprintf(place, sizeof place,
                    "/Span <</MCID %d>> BDC q %.3f %.3f %.3f %.3f re W* n BT /F1 %.3f Tf "
                    "1 0 0 1 %.3f %.3f Tm [",
                    mcid++, left - space - 1, y - 0.3 * size, space + 2, 1.3 * size, size,
                    left - space, y);
      content += place + hex(U" ") + "] TJ ET Q EMC\n";
    } else if (drawing == RightToLeftDrawing::kTwoGlyphStringsOfOneArray ||
               drawing == RightToLeftDrawing::kTwoGlyphOperations) {
      const std::u32string seen = SeenOrder(line);
      const bool array = drawing == RightToLeftDrawing::kTwoGlyphStringsOfOneArray;
      std::snprintf(place, sizeof place, "1 0 0 1 %.3f %.3f Tm ", 580 - width(seen), y);
      content += place;
      if (array) content += "[";
      for (size_t i = 0; i < seen.size(); i += 2) {
        content += hex(seen.substr(i, 2)) + (array ? " 0 " : " Tj ");
      }
      content += array ? "] TJ\n" : "\n";
    } else if (drawing == RightToLeftDrawing::kLetterByLetterFromTheRight) {
      const std::u32string seen = SeenOrder(line);
      double right = 580;
      for (size_t i = seen.size(); i-- > 0;) {
        right -= width(seen.substr(i, 1));
        if (seen[i] == U' ') continue;
        std::snprintf(place, sizeof place, "1 0 0 1 %.3f %.3f Tm ", right, y);
        content += place + hex(seen.substr(i, 1)) + " Tj\n";
      }
    } else if (drawing == RightToLeftDrawing::kLineByLine) {
      const std::u32string seen = SeenOrder(line);
      std::snprintf(place, sizeof place, "1 0 0 1 %.3f %.3f Tm ", 580 - width(seen), y);
      content += place + hex(seen) + " Tj\n";
    } else {
      // Words set apart by the width of their average glyph, as a space is to letters, but
      // by less than a line's height, as words of one line stand.
      const double gap = std::min(
          width(line) / static_cast<double>(std::max<size_t>(line.size(), 1)), 0.9 * size);
      double right = 580;
      size_t start = 0;
      std::vector<std::string> words;
      while (start <= line.size()) {
        size_t end = line.find(U' ', start);
        if (end == std::u32string::npos) end = line.size();
        const std::u32string seen = SeenOrder(line.substr(start, end - start));
        std::snprintf(place, sizeof place, "1 0 0 1 %.3f %.3f Tm ", right - width(seen), y);
        words.push_back(place + hex(seen) + " Tj\n");
        right -= width(seen) + gap;
        start = end + 1;
      }
      // From the left: the words as they stand on the line, the last one read first.
      if (drawing == RightToLeftDrawing::kWordByWordFromTheLeft) {
        std::reverse(words.begin(), words.end());
      }
      for (const std::string& word : words) content += word;
    }
    y -= size * 1.5;
  }
  if (!grouped) content += "ET\n";

  std::string widths;
  for (const char32_t c : alphabet.letters) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%d [%d] ", alphabet.GlyphOf(c),
                  BarGlyphAdvance(alphabet.BarsOf(c)));
    widths += entry;
  }
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                      "/Resources << /Font << /F1 10 0 R >> >> /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  const BarFontObjects font = WriteBarType0Font(alphabet, 10, widths);
  for (const auto& [number, body] : font.objects) writer.AddObject(number, body);
  for (const auto& [number, stream] : font.streams) {
    writer.AddStream(number, stream.first, stream.second);
  }
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// The glyphs drawn in an RGB picture, line by line from the top, each line's glyphs from the
// left by their bar counts: a bar is a run of dark columns, a glyph's bars lie closer than
// `glyph_gap` pixels.
inline std::vector<std::vector<int>> ReadBarLines(int width, int height,
                                                  const std::vector<uint8_t>& rgb,
                                                  int glyph_gap) {
  const auto dark = [&](int x, int y) { return rgb[(static_cast<size_t>(y) * width + x) * 3] < 128; };
  std::vector<std::vector<int>> lines;
  for (int y = 0; y < height;) {
    bool ink = false;
    for (int x = 0; x < width && !ink; ++x) ink = dark(x, y);
    if (!ink) {
      ++y;
      continue;
    }
    int bottom = y;
    for (bool more = true; more && bottom + 1 < height;) {
      more = false;
      for (int x = 0; x < width && !more; ++x) more = dark(x, bottom + 1);
      if (more) ++bottom;
    }
    std::vector<int> glyphs;
    int last_bar_end = -1000;
    for (int x = 0; x < width;) {
      bool column = false;
      for (int r = y; r <= bottom && !column; ++r) column = dark(x, r);
      if (!column) {
        ++x;
        continue;
      }
      if (x - last_bar_end >= glyph_gap || glyphs.empty()) glyphs.push_back(0);
      ++glyphs.back();
      while (x < width) {
        bool still = false;
        for (int r = y; r <= bottom && !still; ++r) still = dark(x, r);
        if (!still) break;
        ++x;
      }
      last_bar_end = x;
    }
    lines.push_back(glyphs);
    y = bottom + 1;
  }
  return lines;
}

}  // namespace scryva::testing
