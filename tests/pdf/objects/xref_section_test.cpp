// Cross-reference sections: classic tables, cross-reference streams, and the Prev chain.

#include "pdf/objects/xref_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/objects/stream_data.h"
#include "pdf/objects/xref_table_section.h"
#include "tests/pdf/objects/document_test_support.h"
#include "tests/pdf/objects/stream_encoders.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::DescribeObject;
using testing::Outcome;
using testing::RawPdf;
using testing::StreamEntry;
using testing::TestPdfWriter;
using testing::WithDocument;
using testing::XRefStreamData;

// The entry as text: "-" not found, "f G" free, "n G @OFFSET" in use, "c S #INDEX" compressed.
std::string DescribeEntry(const XRefEntry& entry) {
  switch (entry.kind) {
    case XRefEntryKind::kNotFound:
      return "-";
    case XRefEntryKind::kFree:
      return "f " + std::to_string(entry.generation);
    case XRefEntryKind::kInUse:
      return "n " + std::to_string(entry.generation) + " @" + std::to_string(entry.offset);
    case XRefEntryKind::kCompressed:
      return "c " + std::to_string(entry.stream_number) + " #" + std::to_string(entry.index);
    case XRefEntryKind::kUnreadable:
      return "unreadable";  // never answered: the lookup fails instead
  }
  return "?";
}

std::string Entries(PdfDocument& document, const std::vector<int32_t>& numbers) {
  std::string text;
  for (const int32_t number : numbers) {
    if (!text.empty()) text += ", ";
    text += DescribeEntry(document.FindXRefEntry(number));
  }
  return text;
}

std::string EntryLine(uint64_t offset, int generation, char type) {
  char line[32];
  std::snprintf(line, sizeof line, "%010llu %05d %c \n", static_cast<unsigned long long>(offset),
                generation, type);
  return line;
}

// A file that ends in the given section text (placed after a catalog object).
std::string FileWithSection(const std::string& section) {
  RawPdf pdf;
  pdf.Object(1, "<< /Type /Catalog >>");
  const uint64_t at = pdf.Raw(section);
  pdf.StartXRef(at);
  return pdf.Bytes();
}

// --- Classic tables

TEST(XRefTableSectionTest, BlocksOf128EntriesAcrossASubsection) {
  testing::TestEngine engine;
  // Subsection 100..399: the entry of object n states offset 1000 + n.
  std::string table = "xref\n100 300\n";
  for (int n = 100; n < 400; ++n) table += EntryLine(1000 + static_cast<uint64_t>(n), 0, 'n');
  table += "trailer\n<< /Size 400 >>\n";
  EXPECT_EQ(WithDocument(engine.Context(), FileWithSection(table),
                         [](PdfDocument& document) {
                           return Entries(document, {99, 100, 200, 227, 228, 300, 355, 356, 399,
                                                     400});
                         }),
            "-, n 0 @1100, n 0 @1200, n 0 @1227, n 0 @1228, n 0 @1300, n 0 @1355, n 0 @1356, "
            "n 0 @1399, -");
}

TEST(XRefTableSectionTest, SubsectionsInAnyOrderAndEmptyOnes) {
  testing::TestEngine engine;
  const std::string table = "xref\n0 0\n10 2\n" + EntryLine(500, 0, 'n') + EntryLine(0, 3, 'f') +
                            "3 1\n" + EntryLine(300, 7, 'n') + "10 1\n" + EntryLine(999, 0, 'n') +
                            "trailer\n<< /Size 12 >>\n";
  // Overlapping subsections: the first in file order holds the number.
  EXPECT_EQ(WithDocument(engine.Context(), FileWithSection(table),
                         [](PdfDocument& document) {
                           return Entries(document, {0, 3, 10, 11, 12});
                         }),
            "-, n 7 @300, n 0 @500, f 3, -");
}

// A table of one-entry subsections written from the highest number down: each lookup
// halves its way to the one subsection that holds the number, where asking them in turn
// made a lookup cost the length of the table.
TEST(XRefTableSectionTest, LookupsInDescendingSubsectionsHalveTheirWay) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  constexpr int kCount = 2'000;
  std::string table = "xref\n";
  for (int n = kCount; n >= 1; --n) {
    table += std::to_string(n) + " 1\n" + EntryLine(1000 + static_cast<uint64_t>(n), 0, 'n');
  }
  table += "trailer\n<< /Size " + std::to_string(kCount + 1) + " >>\n";
  const std::string bytes = FileWithSection(table);
  int wrong = -1;
  uint64_t probes = 0;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    wrong = 0;
    for (int n = 0; n <= kCount + 1; ++n) {
      const XRefEntry entry = document->FindXRefEntry(n);
      const bool listed = n >= 1 && n <= kCount;
      if (listed != (entry.kind == XRefEntryKind::kInUse) ||
          (listed && entry.offset != 1000 + static_cast<uint64_t>(n))) {
        ++wrong;
      }
    }
    probes = document->NewestSection()->SubsectionProbes();
  });
  EXPECT_EQ(wrong, 0);
  // About log2(2,000) = 11 probes a lookup; asking each subsection, 1,000 on average.
  EXPECT_LT(probes, 16u * (kCount + 2));
}

TEST(XRefTableSectionTest, MalformedTables) {
  testing::TestEngine engine;
  const std::string entry = EntryLine(15, 0, 'n');
  struct Case {
    const char* name;
    std::string section;
    std::string expected;  // the entry of object 1
  } cases[] = {
      {"valid", "xref\n1 1\n" + entry + "trailer\n<< >>\n", "n 0 @15"},
      {"entries without the space before the line end",
       "xref\n1 1\n0000000015 00000 n\r\ntrailer\n<< >>\n", "n 0 @15"},
      {"comment after xref", "xref % note\n1 1\n" + entry + "trailer\n<< >>\n", "n 0 @15"},
      {"no subsection", "xref\ntrailer\n<< >>\n", "-"},
      {"header not a digit", "xref\n+1 1\n" + entry + "trailer\n<< >>\n", "error 2"},
      {"count not a digit", "xref\n1 -1\n" + entry + "trailer\n<< >>\n", "error 2"},
      {"a real first", "xref\n1.5 1\n" + entry + "trailer\n<< >>\n", "error 2"},
      {"numbers past 2^31", "xref\n2147483647 1\n" + entry + "trailer\n<< >>\n", "error 2"},
      {"first beyond 32 bits", "xref\n99999999999 1\n" + entry + "trailer\n<< >>\n", "error 2"},
      {"count past the end of the file", "xref\n1 1000000\n" + entry + "trailer\n<< >>\n",
       "error 2"},
      {"no trailer", "xref\n1 1\n" + entry + "<< >>\n", "error 2"},
      {"trailer not a dictionary", "xref\n1 1\n" + entry + "trailer\n(text)\n", "error 2"},
      {"type letter", "xref\n1 1\n0000000015 00000 x \ntrailer\n<< >>\n", "error 2"},
      {"offset with a letter", "xref\n1 1\n00000000x5 00000 n \ntrailer\n<< >>\n", "error 2"},
      {"Prev not an integer", "xref\n1 1\n" + entry + "trailer\n<< /Prev /X >>\n", "error 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDocument(engine.Context(), FileWithSection(c.section),
                           [](PdfDocument& document) { return Entries(document, {1}); }),
              c.expected)
        << c.name;
  }
}

// Writers end the lines with one, two or three bytes; the first line of each subsection
// shows its line length, and every line is read at its place.
TEST(XRefTableSectionTest, LineLengthComesFromTheFirstLineOfEachSubsection) {
  testing::TestEngine engine;
  const char* line_ends[] = {" \n", "\r\n", " \r", "  ", "\n", "\r", " ", " \r\n", "  \n"};
  for (const char* first_end : line_ends) {
    for (const char* second_end : {"\n", " \r\n"}) {
      // Objects 1..300 in one subsection (three blocks) and 400..401 in another, each entry
      // stating 1000 + its number.
      auto line = [](int n, const char* end) {
        char text[32];
        std::snprintf(text, sizeof text, "%010d %05d n%s", 1000 + n, 0, end);
        return std::string(text);
      };
      std::string table = "xref\n1 300\n";
      for (int n = 1; n <= 300; ++n) table += line(n, first_end);
      table += "400 2\n" + line(400, second_end) + line(401, second_end);
      table += "trailer\n<< /Size 402 >>\n";
      SCOPED_TRACE(::testing::PrintToString(std::string(first_end)) + " then " +
                   ::testing::PrintToString(std::string(second_end)));
      EXPECT_EQ(WithDocument(engine.Context(), FileWithSection(table),
                             [](PdfDocument& document) {
                               return Entries(document, {1, 2, 128, 129, 257, 300, 301, 400, 401});
                             }),
                "n 0 @1001, n 0 @1002, n 0 @1128, n 0 @1129, n 0 @1257, n 0 @1300, -, "
                "n 0 @1400, n 0 @1401");
    }
  }
}

// A line without an entry's shape at its place makes its own object unreadable (runtime
// code 2); the lines around it still read, and no line is read from a neighbour's bytes.
TEST(XRefTableSectionTest, MisfitLinesFailOnlyTheirOwnObject) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string line2;  // object 2's line in a table of 21-byte lines
    std::string expected;
  } cases[] = {
      {"fits", "0000000015 00000 n \r\n", "n 0 @15"},
      {"type letter", "0000000015 00000 x \r\n", "error 2"},
      {"letter in the offset", "00000000x5 00000 n \r\n", "error 2"},
      {"no generation", "0000000000000015 n \r\n", "error 2"},
      {"starts with white space", " 000000015 00000 n \r\n", "error 2"},
      {"text after the letter", "0000000015 00000 nn\r\n", "error 2"},
      {"generation past 32 bits", "1 99999999999999 n \r\n", "error 2"},
      {"short offset, same length", "15 0000000000000 n \r\n", "n 0 @15"},
      // One byte short: the next line's first digit falls inside this line's place.
      {"a 20-byte line among 21-byte ones", "0000000015 00000 n\r\n", "error 2"},
  };
  for (const Case& c : cases) {
    std::string table = "xref\n1 4\n";
    table += "0000000011 00000 n \r\n" + c.line2 + "0000000013 00000 n \r\n";
    table += "0000000014 00000 n \r\n\r\ntrailer\n<< >>\n";
    const std::string expected_others = c.line2.size() == 21 ? "n 0 @13, n 0 @14" : "error 2";
    EXPECT_EQ(WithDocument(engine.Context(), FileWithSection(table),
                           [](PdfDocument& document) {
                             std::string text = Entries(document, {1}) + " | ";
                             text += Outcome(document.Context(),
                                             [&] { return Entries(document, {2}); });
                             text += " | " + Outcome(document.Context(), [&] {
                               return Entries(document, {3, 4});
                             });
                             return text;
                           }),
              "n 0 @11 | " + c.expected + " | " + expected_others)
        << c.name;
  }
}

TEST(XRefTableSectionTest, OffsetsOfLargeFilesKeep64Bits) {
  testing::TestEngine engine;
  const std::string table = "xref\n1 1\n" + EntryLine(9999999999, 0, 'n') + "trailer\n<< >>\n";
  EXPECT_EQ(WithDocument(engine.Context(), FileWithSection(table),
                         [](PdfDocument& document) { return Entries(document, {1}); }),
            "n 0 @9999999999");
}

// --- Cross-reference streams

// A file of one catalog object and a cross-reference stream with the given dictionary
// entries and (unfiltered) data.
std::string FileWithStreamSection(const std::string& entries, const std::string& data) {
  RawPdf pdf;
  pdf.Object(1, "<< /Type /Catalog >>");
  const uint64_t at = pdf.Stream(9, "/Type /XRef " + entries, data);
  pdf.StartXRef(at);
  return pdf.Bytes();
}

TEST(XRefStreamSectionTest, IndexPairsMakeSubsections) {
  testing::TestEngine engine;
  std::vector<StreamEntry> entries;
  for (uint64_t i = 0; i < 8; ++i) entries.push_back({1, 100 + i, 0});
  const std::string bytes = FileWithStreamSection(
      "/W [1 2 1] /Index [0 5 10 3] /Size 13", XRefStreamData({1, 2, 1}, entries));
  EXPECT_EQ(WithDocument(engine.Context(), bytes,
                         [](PdfDocument& document) {
                           std::string text;
                           for (const XRefSubsection& s : document.NewestSection()->Subsections()) {
                             text += "{" + std::to_string(s.first) + " " + std::to_string(s.count) +
                                     " " + std::to_string(s.entries_offset) + "} ";
                           }
                           return text + Entries(document, {0, 4, 5, 9, 10, 12, 13});
                         }),
            "{0 5 0} {10 3 20} n 0 @100, n 0 @104, -, -, n 0 @105, n 0 @107, -");
}

TEST(XRefStreamSectionTest, EntryTypesAndFieldWidths) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::array<int, 3> widths;
    std::vector<StreamEntry> entries;  // objects 0, 1, 2
    std::string expected;
  } cases[] = {
      {"types 0, 1, 2", {1, 2, 1}, {{0, 0, 255}, {1, 77, 3}, {2, 9, 4}}, "f 0, n 3 @77, c 9 #4"},
      {"no type field: all in use", {0, 3, 1}, {{0, 5, 0}, {0, 6, 1}, {0, 7, 2}},
       "n 0 @5, n 1 @6, n 2 @7"},
      {"unknown types read as free", {1, 2, 1}, {{7, 1, 1}, {255, 1, 1}, {3, 1, 1}}, "f 0, f 0, f 0"},
      {"no generation field", {1, 2, 0}, {{1, 10, 0}, {1, 11, 0}, {2, 12, 0}},
       "n 0 @10, n 0 @11, c 12 #0"},
      {"offsets past 32 bits", {1, 8, 1}, {{1, uint64_t{1} << 40, 0}, {1, 0xFFFFFFFFFFull, 1}, {0, 0, 0}},
       "n 0 @1099511627776, n 1 @1099511627775, f 0"},
      {"5-byte offset", {1, 5, 2}, {{1, 0x0123456789ull, 65535}, {0, 0, 0}, {0, 0, 0}},
       "n 65535 @4886718345, f 0, f 0"},
      {"generation above 65535", {1, 2, 4}, {{1, 10, 65536}, {0, 0, 0}, {0, 0, 0}}, "error 2"},
      {"object stream number past 31 bits", {1, 4, 1}, {{2, 0x80000000ull, 0}, {0, 0, 0}, {0, 0, 0}},
       "error 2"},
  };
  for (const Case& c : cases) {
    const std::string bytes = FileWithStreamSection(
        "/W [" + std::to_string(c.widths[0]) + " " + std::to_string(c.widths[1]) + " " +
            std::to_string(c.widths[2]) + "] /Size 3",
        XRefStreamData(c.widths, c.entries));
    EXPECT_EQ(WithDocument(engine.Context(), bytes,
                           [](PdfDocument& document) { return Entries(document, {0, 1, 2}); }),
              c.expected)
        << c.name;
  }
}

// A cross-reference stream lists itself as an object in use: its number resolves to the
// stream like any object's, and its data decodes to the entries.
TEST(XRefStreamSectionTest, TheStreamsOwnNumberResolvesToTheStream) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string subsections;  // Index (or none: Size alone), each listing object 9 in use
    bool flate;
  } cases[] = {
      {"Index with itself", "/Index [0 3 9 1]", false},
      {"one subsection through itself", "/Index [0 10]", false},
      {"Size through itself", "", false},
      {"Flate with a predictor", "/Index [0 3 9 1]", true},
  };
  for (const Case& c : cases) {
    std::vector<StreamEntry> entries = {{0, 0, 255}};
    RawPdf pdf;
    entries.push_back({1, pdf.Object(1, "<< /Type /Catalog >>"), 0});
    entries.push_back({1, pdf.Object(2, "(two)"), 0});
    if (c.subsections != "/Index [0 3 9 1]") {
      for (int n = 3; n < 9; ++n) entries.push_back({0, 0, 0});
    }
    const uint64_t self = pdf.Here();
    entries.push_back({1, self, 0});
    std::string data = XRefStreamData({1, 2, 1}, entries);
    const std::string entry_bytes = data;
    std::string filter;
    std::string filter_described;
    if (c.flate) {
      data = testing::DeflateText(testing::PngUpRows(data, 4));
      filter = " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>";
      filter_described = " /Filter /FlateDecode /DecodeParms <</Predictor 12 /Columns 4>>";
    }
    const std::string length = std::to_string(data.size());
    const uint64_t data_at = pdf.Raw("9 0 obj\n<< /Type /XRef /W [1 2 1] /Size 10 " +
                                     c.subsections + filter + " /Root 1 0 R /Length " + length +
                                     " >>\nstream\n") + (pdf.Here() - self);
    pdf.Raw(data + "\nendstream\nendobj\n");
    pdf.StartXRef(self);
    const std::string dictionary = "<</Type /XRef /W [1 2 1] /Size 10" +
                                   (c.subsections.empty() ? "" : " " + c.subsections) +
                                   filter_described + " /Root 1 0 R /Length " + length +
                                   ">> stream@" + std::to_string(data_at);
    EXPECT_EQ(WithDocument(engine.Context(), pdf.Bytes(),
                           [&](PdfDocument& document) {
                             const PdfObject stream = document.GetObject(PdfReference{9, 0});
                             const ByteBuffer decoded = ReadWholeStream(stream, entry_bytes.size());
                             const std::string text(reinterpret_cast<const char*>(decoded.Data()),
                                                    entry_bytes.size());
                             return DescribeObject(document, 9) +
                                    (text == entry_bytes ? " same data" : " other data") + " | " +
                                    DescribeObject(document, 2);
                           }),
              dictionary + " same data | <74776f>")
        << c.name;
  }
}

TEST(XRefStreamSectionTest, MalformedDictionariesAndData) {
  testing::TestEngine engine;
  const std::string data = XRefStreamData({1, 2, 1}, {{0, 0, 0}, {1, 15, 0}});
  struct Case {
    const char* name;
    std::string entries;
    std::string data;
    std::string expected;  // the entry of object 1
  } cases[] = {
      {"valid", "/W [1 2 1] /Size 2", data, "n 0 @15"},
      {"W with two elements", "/W [1 2] /Size 2", XRefStreamData({1, 2, 0}, {{0, 0, 0}, {1, 15, 0}}),
       "n 0 @15"},
      {"W with a fourth element", "/W [1 2 1 5] /Size 2", data, "n 0 @15"},
      {"W missing", "/Size 2", data, "error 2"},
      {"W not an array", "/W 4 /Size 2", data, "error 2"},
      {"W with a real", "/W [1 2.0 1] /Size 2", data, "error 2"},
      {"W negative", "/W [1 -2 1] /Size 2", data, "error 2"},
      {"W above 8 bytes", "/W [1 9 1] /Size 2", data, "error 2"},
      {"W all zero", "/W [0 0 0] /Size 2", "", "error 2"},
      {"Size missing", "/W [1 2 1]", data, "error 2"},
      {"Size a name", "/W [1 2 1] /Size /Two", data, "error 2"},
      {"Index of odd length", "/W [1 2 1] /Index [0 2 5]", data, "error 2"},
      {"Index with a negative count", "/W [1 2 1] /Index [0 -2]", data, "error 2"},
      {"Index past 2^31", "/W [1 2 1] /Index [2147483647 2]", data, "error 2"},
      {"Index not an array", "/W [1 2 1] /Index 5", data, "error 2"},
      {"data ending inside an entry", "/W [1 2 1] /Size 2", data.substr(0, 6), "error 2"},
      {"data ending before an entry", "/W [1 2 1] /Size 2", data.substr(0, 4), "error 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDocument(engine.Context(), FileWithStreamSection(c.entries, c.data),
                           [](PdfDocument& document) { return Entries(document, {1}); }),
              c.expected)
        << c.name;
  }
}

TEST(XRefStreamSectionTest, SectionThatNeedsItselfToLoadFailsInsteadOfRecursing) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string w;
    std::string length;
  } cases[] = {
      // W is object 2, which this very section lists.
      {"W is a reference into the section", "2 0 R", ""},
      // The stream's Length is object 2, listed in the block being read.
      {"Length is a reference into the block being read", "[1 2 1]", "2 0 R"},
  };
  for (const Case& c : cases) {
    RawPdf pdf;
    pdf.Object(1, "<< /Type /Catalog >>");
    const uint64_t two = pdf.Object(2, c.length.empty() ? "[1 2 1]" : "4");
    const std::string data = XRefStreamData({1, 2, 1}, {{0, 0, 0}, {1, 15, 0}, {1, two, 0}});
    const uint64_t at = pdf.Raw("9 0 obj\n<< /Type /XRef /W " + c.w + " /Size 3 /Length " +
                                (c.length.empty() ? std::to_string(data.size()) : c.length) +
                                " >>\nstream\n" + data + "\nendstream\nendobj\n");
    pdf.StartXRef(at);
    EXPECT_EQ(WithDocument(engine.Context(), pdf.Bytes(),
                           [](PdfDocument& document) { return Entries(document, {1}); }),
              "error 2")
        << c.name;
  }
}

TEST(XRefStreamSectionTest, LengthListedInAnOlderSection) {
  testing::TestEngine engine;
  // Every block of a stream section needs the stream's Length, so an indirect Length must
  // be listed elsewhere: here in the classic table that the stream's Prev names.
  RawPdf pdf;
  const uint64_t catalog = pdf.Object(1, "<< /Type /Catalog >>");
  // Objects 0 and 1, then 150; not 5, which a free entry here would hide.
  const std::string data = XRefStreamData({1, 2, 1}, {{0, 0, 0}, {1, catalog, 0}, {1, 77, 0}});
  const uint64_t length = pdf.Object(5, std::to_string(data.size()));
  const uint64_t table = pdf.Raw("xref\n5 1\n" + EntryLine(length, 0, 'n') + "trailer\n<< >>\n");
  const uint64_t at = pdf.Raw("9 0 obj\n<< /Type /XRef /W [1 2 1] /Index [0 2 150 1] /Length 5 0 R /Prev " +
                              std::to_string(table) + " >>\nstream\n" + data +
                              "\nendstream\nendobj\n");
  pdf.StartXRef(at);
  EXPECT_EQ(WithDocument(engine.Context(), pdf.Bytes(),
                         [](PdfDocument& document) { return Entries(document, {1, 150, 5}); }),
            "n 0 @" + std::to_string(catalog) + ", n 0 @77, n 0 @" + std::to_string(length));
}

// --- The Prev chain

TEST(XRefChainTest, NewestSectionWinsAndFreeEntriesHideOlderObjects) {
  testing::TestEngine engine;
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(10, "(old ten)");
  writer.AddObject(11, "(old eleven)");
  writer.AddObject(12, "(kept)");
  writer.EndSection();
  writer.AddObject(10, "(new ten)");
  writer.FreeObject(11);
  writer.EndSection();
  EXPECT_EQ(WithDocument(engine.Context(), writer.Finish(),
                         [](PdfDocument& document) {
                           return DescribeObject(document, 10) + " " + DescribeObject(document, 11) +
                                  " " + DescribeEntry(document.FindXRefEntry(11)) + " " +
                                  DescribeObject(document, 12) + " " +
                                  DescribeObject(document, 99);
                         }),
            "<6e65772074656e> null f 1 <6b657074> null");
}

// Three sections; `prev_of_first` replaces the oldest section's Prev (10 digits, so that no
// offset moves): "" for none, "newest" or "middle" for a cycle, "itself", or a number.
std::string ThreeSections(const std::string& prev_of_first, uint64_t* newest_offset = nullptr) {
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(10, "(one)");
  writer.SetTrailer("/Root 1 0 R /Prev 0000000000");
  writer.EndSection();
  writer.SetTrailer("/Root 1 0 R");
  writer.AddObject(11, "(two)");
  writer.EndSection();
  writer.AddObject(12, "(three)");
  writer.EndSection();
  std::string bytes = writer.Finish();
  std::vector<size_t> tables;
  for (size_t at = bytes.find("\nxref\n"); at != std::string::npos;
       at = bytes.find("\nxref\n", at + 1)) {
    tables.push_back(at + 1);
  }
  if (newest_offset != nullptr) *newest_offset = tables[2];
  const size_t place = bytes.find("/Prev 0000000000");
  std::string value = "0000000000";
  if (prev_of_first == "newest") value = std::to_string(tables[2]);
  if (prev_of_first == "middle") value = std::to_string(tables[1]);
  if (prev_of_first == "itself") value = std::to_string(tables[0]);
  if (!prev_of_first.empty() && prev_of_first[0] >= '0' && prev_of_first[0] <= '9') {
    value = prev_of_first;
  }
  if (prev_of_first == "negative") value = "-1";
  value = std::string(10 - value.size(), ' ') + value;
  bytes.replace(place + 6, 10, value);
  return bytes;
}

TEST(XRefChainTest, PrevCycleEndsTheWalk) {
  testing::TestEngine engine;
  for (const std::string prev : {"", "newest", "middle", "itself"}) {
    EXPECT_EQ(WithDocument(engine.Context(), ThreeSections(prev),
                           [](PdfDocument& document) {
                             std::string text = DescribeObject(document, 10) + " " +
                                                DescribeObject(document, 12) + " " +
                                                DescribeObject(document, 99) + " " +
                                                DescribeEntry(document.FindXRefEntry(5000));
                             document.LoadWholeChain();
                             return text + " " + std::to_string(document.KnownChain().Size());
                           }),
              "<6f6e65> <7468726565> null - 3")
        << "Prev of the oldest section: " << prev;
  }
}

TEST(XRefChainTest, PrevOutsideTheFileFailsOnlyTheLookupsThatReachIt) {
  testing::TestEngine engine;
  for (const std::string prev : {"999999", "negative", "15"}) {
    EXPECT_EQ(WithDocument(engine.Context(), ThreeSections(prev),
                           [](PdfDocument& document) {
                             // Object 10 is in the oldest section, before its Prev is needed.
                             return DescribeObject(document, 10) + " " +
                                    testing::Outcome(document.Context(), [&] {
                                      return DescribeObject(document, 99);
                                    });
                           }),
              "<6f6e65> error 2")
        << prev;
  }
}

TEST(XRefChainTest, TableUpdateOfAStreamSection) {
  testing::TestEngine engine;
  // A cross-reference stream, then an incremental update with a classic table whose Prev
  // names the stream.
  RawPdf pdf;
  const uint64_t catalog = pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const uint64_t pages = pdf.Object(2, "<< /Type /Pages /Count 4 >>");
  const std::string data = XRefStreamData({1, 2, 1}, {{0, 0, 0}, {1, catalog, 0}, {1, pages, 0}});
  const uint64_t stream = pdf.Stream(3, "/Type /XRef /W [1 2 1] /Size 3 /Root 1 0 R", data);
  pdf.StartXRef(stream);
  const uint64_t updated = pdf.Object(2, "<< /Type /Pages /Count 5 >>");
  const uint64_t table = pdf.Raw("xref\n2 1\n" + EntryLine(updated, 0, 'n') +
                                 "trailer\n<< /Size 3 /Root 1 0 R /Prev " +
                                 std::to_string(stream) + " >>\n");
  pdf.StartXRef(table);
  EXPECT_EQ(WithDocument(engine.Context(), pdf.Bytes(),
                         [](PdfDocument& document) {
                           return std::to_string(document.PageCount()) + " " +
                                  Entries(document, {1, 3});
                         }),
            "5 n 0 @" + std::to_string(catalog) + ", -");
}

// A hybrid file: the table lists the plain objects, the cross-reference stream that its
// XRefStm names lists those kept in object streams. The table is looked in first, then the
// stream, then Prev.
TEST(XRefChainTest, HybridFileFindsObjectsThroughXRefStm) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string xrefstm;  // the trailer's XRefStm value; "@" for the stream's offset
    std::string expected;
  } cases[] = {
      {"hybrid", "@", "<</Type /Catalog>> <74656e> null null"},
      {"without XRefStm", "", "<</Type /Catalog>> null null null"},
      {"XRefStm not an integer", "/X", "error 2 error 2 error 2 error 2"},
      {"XRefStm outside the file", "99999999", "<</Type /Catalog>> error 2 null error 2"},
  };
  for (const Case& c : cases) {
    RawPdf pdf;
    const uint64_t catalog = pdf.Object(1, "<< /Type /Catalog >>");
    const auto [data, first] = testing::ObjectStreamData({{10, "(ten)"}, {11, "(eleven)"}});
    const uint64_t objstm = pdf.Stream(5, "/Type /ObjStm /N 2 /First " + std::to_string(first), data);
    const uint64_t hidden = pdf.Stream(
        6, "/Type /XRef /W [1 4 1] /Index [5 1 10 2]",
        XRefStreamData({1, 4, 1}, {{1, objstm, 0}, {2, 5, 0}, {2, 5, 1}}));
    std::string stm = c.xrefstm == "@" ? std::to_string(hidden) : c.xrefstm;
    const uint64_t table = pdf.Raw(
        "xref\n0 2\n" + EntryLine(0, 65535, 'f') + EntryLine(catalog, 0, 'n') + "11 1\n" +
        EntryLine(0, 1, 'f') + "trailer\n<< /Size 12 /Root 1 0 R" +
        (stm.empty() ? "" : " /XRefStm " + stm) + " >>\n");
    pdf.StartXRef(table);
    EXPECT_EQ(WithDocument(engine.Context(), pdf.Bytes(),
                           [](PdfDocument& document) {
                             std::string text;
                             for (const int32_t number : {1, 10, 11, 12}) {
                               if (!text.empty()) text += " ";
                               text += testing::Outcome(document.Context(), [&] {
                                 return DescribeObject(document, number);
                               });
                             }
                             return text;
                           }),
              c.expected)
        << c.name;
  }
}

// The trailer of a section that is not the newest is read for its Prev and XRefStm only,
// from its bytes when it is written plainly, as an object otherwise: either way a lookup
// that walks past it finds, or fails, as the object reader decides.
TEST(XRefChainTest, OlderTrailersOfEveryFormLeadOnAsParsed) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string entries;  // the middle section's trailer entries; "@" for the oldest's offset
    const char* expected;
  } cases[] = {
      {"plain", "/Size 12 /Root 1 0 R /Prev @", "<6f6e65> <74776f>"},
      {"file identifier", "/ID [<0A0B> <0c0d>] /Prev @", "<6f6e65> <74776f>"},
      {"literal string", "/Info (about) /Prev @", "<6f6e65> <74776f>"},
      {"Prev a reference", "/Prev 20 0 R", "<6f6e65> <74776f>"},
      {"Prev a string", "/Prev (@)", "error 2 error 2"},
      {"Prev twice", "/Prev @ /Prev 7", "<6f6e65> <74776f>"},
      {"XRefStm outside the file", "/Prev @ /XRefStm 99999999", "error 2 <74776f>"},
      {"unterminated", "/Prev @", "error 2 error 2"},
  };
  for (const Case& c : cases) {
    RawPdf pdf;
    const uint64_t catalog = pdf.Object(1, "<< /Type /Catalog >>");
    const uint64_t one = pdf.Object(10, "(one)");
    const uint64_t oldest = pdf.Raw("xref\n0 2\n" + EntryLine(0, 65535, 'f') +
                                    EntryLine(catalog, 0, 'n') + "10 1\n" +
                                    EntryLine(one, 0, 'n') +
                                    "trailer\n<< /Size 11 /Root 1 0 R >>\n");
    pdf.StartXRef(oldest);
    const uint64_t two = pdf.Object(11, "(two)");
    std::string entries = c.entries;
    for (size_t at = entries.find('@'); at != std::string::npos; at = entries.find('@')) {
      entries.replace(at, 1, std::to_string(oldest));
    }
    const bool closed = std::string(c.name) != "unterminated";
    const uint64_t middle = pdf.Raw("xref\n11 1\n" + EntryLine(two, 0, 'n') + "trailer\n<< " +
                                    entries + (closed ? " >>\n" : "\n"));
    pdf.StartXRef(middle);
    const uint64_t stated = pdf.Object(20, std::to_string(oldest));
    const uint64_t newest = pdf.Raw("xref\n20 1\n" + EntryLine(stated, 0, 'n') +
                                    "trailer\n<< /Size 21 /Root 1 0 R /Prev " +
                                    std::to_string(middle) + " >>\n");
    pdf.StartXRef(newest);
    EXPECT_EQ(WithDocument(engine.Context(), pdf.Bytes(),
                           [](PdfDocument& document) {
                             std::string text;
                             for (const int32_t number : {10, 11}) {
                               if (!text.empty()) text += " ";
                               text += testing::Outcome(document.Context(), [&] {
                                 return DescribeObject(document, number);
                               });
                             }
                             return text;
                           }),
              c.expected)
        << c.name;
  }
}

// A one-page file and `updates` incremental updates after it, update i adding object 100 + i,
// the string of i's digits.
std::string ChainOfUpdates(int updates) {
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.EndSection();
  for (int i = 0; i < updates; ++i) {
    writer.AddObject(100 + i, "(" + std::to_string(i) + ")");
    writer.EndSection();
  }
  return writer.Finish();
}

// Lets the caches hold about 30 KB more than is in use now: a few sections of a chain.
void HoldAFewSectionsInTheCache(EngineContext& ctx) {
  MemoryLimits limits = ctx.Accountant().Limits();
  limits.cache_budget = ctx.Accountant().BytesInUse() + 30'000;
  limits.minimum_purge = 10'000;
  ctx.Accountant().SetLimits(limits);
}

// 300 incremental updates, each adding one object, read under a cache that holds a few
// sections only. Every object is looked up, the oldest first: a lookup asks the newest
// section and the one that lists the number, so that each section is read a few times in
// all (asking every section on the way made each lookup read most of the chain again).
TEST(XRefChainTest, LookupsReadEachSectionOfALongChainAFewTimes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  constexpr int kUpdates = 300;
  const std::string bytes = ChainOfUpdates(kUpdates);
  uint64_t loads = 0;
  int wrong = 0;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    HoldAFewSectionsInTheCache(ctx);
    for (int i = 0; i < kUpdates; ++i) {
      if (document->FindXRefEntry(100 + i).kind != XRefEntryKind::kInUse) ++wrong;
    }
    if (document->FindXRefEntry(99).kind != XRefEntryKind::kNotFound) ++wrong;
    loads = document->SectionLoadCount();
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(loads, 4u * kUpdates);
}

// A chain walked to its end under a cache that holds a few of its sections, then every
// object looked up, the oldest first (the opposite of the walk's order, as a check of every
// object goes): the few entries of each update were kept as the walk indexed its section, so
// no lookup reads a section again (each read all but the last few sections again before).
TEST(XRefChainTest, AWalkedChainOfSmallUpdatesAnswersLookupsWithoutReadingItAgain) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  constexpr int kUpdates = 300;
  const std::string bytes = ChainOfUpdates(kUpdates);
  uint64_t walk_loads = 0;
  uint64_t lookup_loads = 0;
  int wrong = 0;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    HoldAFewSectionsInTheCache(ctx);
    document->LoadWholeChain();
    walk_loads = document->SectionLoadCount();
    for (int i = 0; i < kUpdates; ++i) {
      const XRefEntry entry = document->FindXRefEntry(100 + i);
      if (entry.kind != XRefEntryKind::kInUse ||
          std::string(document->GetObject(PdfReference{100 + i, 0}).StringBytes()) !=
              std::to_string(i)) {
        ++wrong;
      }
    }
    if (document->FindXRefEntry(99).kind != XRefEntryKind::kNotFound) ++wrong;
    lookup_loads = document->SectionLoadCount() - walk_loads;
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(walk_loads, kUpdates + 2u);
  // The newest section, should the objects' loads have pushed it out.
  EXPECT_LE(lookup_loads, 1u);
}

// An incremental update of one object: once loaded, its section keeps its few entries and
// no trailer (only the newest section's trailer is read again), so that a chain of
// thousands of updates fits the cache it is read through and answers each lookup without a
// block load. The newest section keeps its trailer.
TEST(XRefChainTest, AnUpdateOfAFewObjectsHoldsItsEntriesAndNoTrailer) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  constexpr int kUpdates = 50;
  const std::string bytes = ChainOfUpdates(kUpdates);
  size_t largest_older = 0;
  uint64_t block_loads = 0;
  int wrong = 0;
  bool newest_has_trailer = false;
  bool older_have_trailers = false;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    for (int i = 0; i < kUpdates; ++i) {
      const XRefEntry entry = document->FindXRefEntry(100 + i);
      if (entry.kind != XRefEntryKind::kInUse ||
          std::string(document->GetObject(PdfReference{100 + i, 0}).StringBytes()) !=
              std::to_string(i)) {
        ++wrong;
      }
    }
    const HeapVector<uint64_t>& chain = document->KnownChain();
    newest_has_trailer = static_cast<bool>(document->LookupSection(chain[0])->Trailer());
    for (size_t k = 1; k + 1 < chain.Size(); ++k) {
      const CountedHandle<XRefSection> section = document->LookupSection(chain[k]);
      largest_older = std::max(largest_older, section->MemorySize());
      older_have_trailers = older_have_trailers || static_cast<bool>(section->Trailer());
      block_loads += section->BlockLoads();
    }
    if (document->GetCatalog().GetName("Type").NameText() != "Catalog") ++wrong;
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(newest_has_trailer);
  EXPECT_FALSE(older_have_trailers);
  EXPECT_EQ(block_loads, 0u);
  // A section object, its subsection and its entry, exactly (a held trailer alone took a
  // kilobyte).
  EXPECT_LE(largest_older, sizeof(XRefTableSection) + sizeof(XRefSubsection) + sizeof(XRefEntry));
}

// Walking a chain of one-object updates to its end keeps each section, the cache's entry
// for it, the chain's indexes of it and its entry in the document's index (which answers
// lookups without the section): under 560 bytes a section (an empty block cache in every
// section and a heap block for each index node, subsection and entry came to about 610
// without the document's copy). Prev offsets that descend, as appended updates leave them,
// need no cycle index.
TEST(XRefChainTest, AWalkedChainOfOneObjectUpdatesHoldsLittlePerSection) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  constexpr int kUpdates = 400;
  const std::string bytes = ChainOfUpdates(kUpdates);
  uint64_t held = 0;
  size_t sections = 0;
  size_t indexed = 0;
  EXPECT_NO_ENGINE_ERROR(ctx, {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    const uint64_t before = ctx.Accountant().BytesInUse();
    document->LoadWholeChain();
    held = ctx.Accountant().BytesInUse() - before;
    sections = document->CachedSectionCount();
    indexed = document->ChainOffsetsIndexed();
  });
  EXPECT_EQ(sections, kUpdates + 1u);
  EXPECT_EQ(indexed, 0u);
  EXPECT_LE(held, 560u * sections);
}

}  // namespace
}  // namespace scryva
