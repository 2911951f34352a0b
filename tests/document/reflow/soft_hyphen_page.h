#pragma once
// A page of Helvetica lines whose producer hyphenated words with soft hyphens: its font's
// ToUnicode map reads code 0xAD (the hyphen glyph) as U+00AD, as a typesetter's hyphenation
// glyph maps. Write "\\255" in a line for the hyphen, "-" for a plain one.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

// A line of the page: its text from (x, y) in F1 at `size` points.
struct PlacedLine {
  double x;
  double y;
  double size;
  std::string text;
};

inline std::string WriteHelveticaLines(const std::vector<PlacedLine>& lines) {
  std::string content;
  char head[96];
  for (const PlacedLine& line : lines) {
    std::snprintf(head, sizeof head, "BT /F1 %g Tf %g %g Td (", line.size, line.x, line.y);
    content += head + line.text + ") Tj ET\n";
  }
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                      "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                      "/WinAnsiEncoding /ToUnicode 6 0 R >>");
  writer.AddStream(6, "<< >>",
                   "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                   "/CMapName /Test-UCS def /CMapType 2 def\n"
                   "1 begincodespacerange <00> <FF> endcodespacerange\n"
                   "1 beginbfrange <20> <7E> <0020> endbfrange\n"
                   "1 beginbfchar <AD> <00AD> endbfchar\n"
                   "endcmap CMapName currentdict /CMap defineresource pop end end\n");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// `lines` at x = 72 from y = 700 down by 1.2 `size`, in F1 at `size` points.
inline std::string WriteSoftHyphenPage(const std::vector<std::string>& lines,
                                       double size = 12) {
  std::vector<PlacedLine> placed;
  for (size_t i = 0; i < lines.size(); ++i) {
    placed.push_back({72, 700 - 1.2 * size * static_cast<double>(i), size, lines[i]});
  }
  return WriteHelveticaLines(placed);
}

}  // namespace scryva::testing
