// Opening documents: the header, the trailer at the end, the linearization dictionary, the
// catalog and the page count.

#include "pdf/objects/pdf_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/objects/document_test_support.h"
#include "tests/support/recording_data_source.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::DescribeObject;
using testing::RawPdf;
using testing::TestPdfWriter;
using testing::WithDocument;

std::string SimpleDocument(const std::string& prefix, int pages = 2) {
  TestPdfWriter writer;
  writer.SetPrefix(prefix);
  writer.AddSimpleDocument(pages);
  writer.AddObject(writer.NextNumber(), "(marker)");
  return writer.Finish();
}

TEST(PdfDocumentTest, JunkBeforeTheHeaderShiftsEveryStatedOffset) {
  testing::TestEngine engine;
  for (const size_t junk : {size_t{0}, size_t{1}, size_t{100}, size_t{1020}}) {
    const std::string bytes = SimpleDocument(std::string(junk, 'j'));
    const int marker = 7;  // catalog, pages, two pages with their contents, then the marker
    EXPECT_EQ(WithDocument(engine.Context(), bytes,
                           [&](PdfDocument& document) {
                             return std::to_string(document.HeaderOffset()) + " " +
                                    std::to_string(document.PageCount()) + " " +
                                    DescribeObject(document, marker);
                           }),
              std::to_string(junk) + " 2 <6d61726b6572>")
        << junk << " bytes of junk";
  }
}

TEST(PdfDocumentTest, HeaderEndingAfterByte1024IsNotFound) {
  testing::TestEngine engine;
  // "%PDF" at 1020 ends at byte 1024 (found above); at 1021 it ends past it.
  EXPECT_EQ(WithDocument(engine.Context(), SimpleDocument(std::string(1021, 'j')),
                         [](PdfDocument&) { return std::string("opened"); }),
            "error 2");
  EXPECT_EQ(WithDocument(engine.Context(), "no header here, but a trailer: startxref\n0\n%%EOF\n",
                         [](PdfDocument&) { return std::string("opened"); }),
            "error 2");
}

TEST(PdfDocumentTest, HeaderVersion) {
  testing::TestEngine engine;
  struct Case {
    std::string version;
    std::string expected;
  } cases[] = {{"1.4", "1.4"}, {"2.0", "2.0"}, {"1.10", "1.10"}, {"", "-1.-1"},
               {"x.y", "-1.-1"}, {"1", "-1.-1"}, {"1.", "-1.-1"}};
  for (const Case& c : cases) {
    TestPdfWriter writer;
    writer.SetVersion(c.version);
    writer.AddSimpleDocument(1);
    EXPECT_EQ(WithDocument(engine.Context(), writer.Finish(),
                           [](PdfDocument& document) {
                             return std::to_string(document.HeaderMajorVersion()) + "." +
                                    std::to_string(document.HeaderMinorVersion());
                           }),
              c.expected)
        << c.version;
  }
}

// The end of the file: "startxref", the offset, "%%EOF". Each case replaces the writer's.
TEST(PdfDocumentTest, TrailerSearchAndStartXRefValue) {
  testing::TestEngine engine;
  const std::string good = SimpleDocument("");
  const size_t keyword = good.rfind("startxref");
  const std::string table_offset = std::to_string(good.rfind("xref\n0 "));
  const std::string body = good.substr(0, keyword);
  struct Case {
    const char* name;
    std::string tail;
    std::string expected;
  } cases[] = {
      {"as written", "startxref\n" + table_offset + "\n%%EOF\n", "2"},
      {"comment between", "startxref\n% a comment\n" + table_offset + "\n%%EOF", "2"},
      {"no %%EOF", "startxref\n" + table_offset + "\n", "error 2"},
      {"no startxref", table_offset + "\n%%EOF\n", "error 2"},
      {"not a number", "startxref\nxref\n%%EOF\n", "error 2"},
      {"a real", "startxref\n" + table_offset + ".5\n%%EOF\n", "error 2"},
      {"negative", "startxref\n-" + table_offset + "\n%%EOF\n", "error 2"},
      {"past the end of the file", "startxref\n999999\n%%EOF\n", "error 2"},
      {"beyond 64 bits", "startxref\n99999999999999999999999\n%%EOF\n", "error 2"},
      {"not a section", "startxref\n5\n%%EOF\n", "error 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithDocument(engine.Context(), body + c.tail,
                           [](PdfDocument& document) {
                             return std::to_string(document.PageCount());
                           }),
              c.expected)
        << c.name;
  }
}

// Where "startxref" lies relative to the 1,024-byte windows searched backward from the end.
TEST(PdfDocumentTest, StartXRefIsFoundInAnyWindow) {
  testing::TestEngine engine;
  const std::string good = SimpleDocument("");
  const size_t keyword = good.rfind("startxref");
  const std::string number_line = "startxref\n" + std::to_string(good.rfind("xref\n0 ")) + "\n";
  const std::string body = good.substr(0, keyword);
  // Padding between the number and "%%EOF" moves "startxref" back from the end; `distance`
  // is from its first byte to the end of "%%EOF".
  for (const size_t distance : {size_t{1024}, size_t{1025}, size_t{1028}, size_t{1032},
                                size_t{1033}, size_t{2040}, size_t{2048}, size_t{5000}}) {
    const size_t padding = distance - number_line.size() - 5 - 3;  // "% " ... "\n"
    const std::string tail = number_line + "% " + std::string(padding, 'p') + "\n%%EOF";
    ASSERT_EQ(tail.size(), distance);
    EXPECT_EQ(WithDocument(engine.Context(), body + tail,
                           [](PdfDocument& document) {
                             return std::to_string(document.PageCount());
                           }),
              "2")
        << distance;
  }
  // "%%EOF" itself far from the end, behind trailing bytes.
  for (const size_t trailing : {size_t{1019}, size_t{1020}, size_t{1021}, size_t{3000}}) {
    EXPECT_EQ(WithDocument(engine.Context(), good + std::string(trailing, ' '),
                           [](PdfDocument& document) {
                             return std::to_string(document.PageCount());
                           }),
              "2")
        << trailing;
  }
}

TEST(PdfDocumentTest, IncrementalUpdateUsesTheLastStartXRef) {
  testing::TestEngine engine;
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(10, "(first)");
  writer.EndSection();
  writer.AddObject(10, "(second)");
  writer.AddObject(11, "(added)");
  writer.EndSection();
  const std::string bytes = writer.Finish();
  EXPECT_EQ(WithDocument(engine.Context(), bytes,
                         [](PdfDocument& document) {
                           return DescribeObject(document, 10) + " " + DescribeObject(document, 11) +
                                  " " + std::to_string(document.KnownChain().Size());
                         }),
            "<7365636f6e64> <6164646564> 1");
}

// A file whose first object is a linearization dictionary, hand-built: the first-page
// table directly after it (as in a linearized file) lists the other objects; "startxref"
// at the end names the same table.
std::string LinearizedFile(const std::string& linearized, int64_t length_delta, int n,
                           bool with_endobj = true) {
  RawPdf pdf;
  uint64_t first_object = 0;
  const std::string dictionary =
      "<< /Linearized " + linearized + " /L 0000000000 /N " + std::to_string(n) + " /O 4 >>";
  if (with_endobj) {
    first_object = pdf.Object(1, dictionary);
  } else {
    first_object = pdf.Raw("1 0 obj\n" + dictionary + "\n");
  }
  const std::string objects[] = {
      "2 0 obj\n<< /Type /Catalog /Pages 3 0 R >>\nendobj\n",
      "3 0 obj\n<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>\nendobj\n",
      "4 0 obj\n<< /Type /Page /Parent 3 0 R >>\nendobj\n",
      "5 0 obj\n<< /Type /Page /Parent 3 0 R >>\nendobj\n",
  };
  const std::string trailer = "/Size 6 /Root 2 0 R";
  const uint64_t table = pdf.Here();
  // The table's length is known before the offsets it lists: every line has 20 bytes.
  uint64_t at = table + (std::string("xref\n0 6\n").size() + 6 * 20 +
                std::string("trailer\n<< " + trailer + " >>\n").size());
  std::vector<uint64_t> offsets = {0, first_object};
  for (const std::string& object : objects) {
    offsets.push_back(at);
    at += object.size();
  }
  pdf.Table(offsets, trailer);
  for (const std::string& object : objects) pdf.Raw(object);
  pdf.StartXRef(table);
  std::string bytes = pdf.Bytes();
  const size_t place = bytes.find("/L 0000000000");
  char length[16];
  std::snprintf(length, sizeof length, "%010lld",
                static_cast<long long>(static_cast<int64_t>(bytes.size()) + length_delta));
  bytes.replace(place + 3, 10, length);
  return bytes;
}

TEST(PdfDocumentTest, LinearizationDictionaryIsTakenOnlyWhenValid) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string linearized;
    int64_t length_delta;
    bool with_endobj;
    std::string expected;  // linearized?, page count
  } cases[] = {
      {"version 1", "1", 0, true, "yes 7"},
      {"version 1.0", "1.0", 0, true, "yes 7"},
      {"version 1.99999", "1.99999", 0, true, "yes 7"},
      {"version 2.0", "2.0", 0, true, "no 2"},
      {"version 2", "2", 0, true, "no 2"},
      {"version 0.5", "0.5", 0, true, "no 2"},
      {"an out-of-range integer", "99999999999", 0, true, "no 2"},
      {"a name", "/Yes", 0, true, "no 2"},
      {"a reference", "2 0 R", 0, true, "no 2"},
      {"L one byte short", "1", -1, true, "no 2"},
      {"L one byte long", "1", 1, true, "no 2"},
      {"no endobj after it", "1", 0, false, "no 2"},
  };
  for (const Case& c : cases) {
    const std::string bytes = LinearizedFile(c.linearized, c.length_delta, 7, c.with_endobj);
    EXPECT_EQ(WithDocument(engine.Context(), bytes,
                           [](PdfDocument& document) {
                             return std::string(document.IsLinearized() ? "yes " : "no ") +
                                    std::to_string(document.PageCount());
                           }),
              c.expected)
        << c.name;
  }
}

TEST(PdfDocumentTest, LinearizedFileStartsLookupsAtTheFirstPageSection) {
  testing::TestEngine engine;
  std::string bytes = LinearizedFile("1", 0, 2);
  // The table right after the linearization dictionary is where lookups start, whatever
  // "startxref" says: point it at the header comment (keeping the file's length, which
  // the dictionary states).
  const size_t number = bytes.rfind("startxref\n") + 10;
  const size_t digits = bytes.find('\n', number) - number;
  bytes.replace(number, digits, std::string(digits - 1, '0') + "9");
  EXPECT_EQ(WithDocument(engine.Context(), bytes,
                         [](PdfDocument& document) {
                           return std::to_string(document.NewestSectionOffset()) + " " +
                                  DescribeObject(document, 4);
                         }),
            std::to_string(bytes.find("xref\n0 6")) + " <</Type /Page /Parent 3 0 R>>");
}

// What opening asks a progressively arriving file for: the header window first; then, unless
// the file is linearized (its first-page data lies at the front), the whole file, before the
// search for the trailer at its end.
TEST(PdfDocumentTest, OpeningRequestsTheHeaderWindowThenTheWholeFileUnlessLinearized) {
  testing::TestEngine engine;
  const std::string plain = SimpleDocument("");
  const std::string linearized = LinearizedFile("1", 0, 2);
  const std::string headerless = "no header here, but a trailer: startxref\n0\n%%EOF\n";
  const std::string no_trailer = "%PDF-1.4\n" + std::string(3000, ' ');
  struct Case {
    const char* name;
    const std::string& bytes;
    std::string outcome;
    std::vector<std::string> requests;
  } cases[] = {
      {"plain", plain, "opened",
       {"[0,1024)", "[0," + std::to_string(plain.size()) + ")"}},
      {"linearized", linearized, "opened", {"[0,1024)"}},
      {"no header", headerless, "error 2", {"[0,1024)"}},
      {"no trailer", no_trailer, "error 2", {"[0,1024)", "[0,3009)"}},
  };
  EngineContext& ctx = engine.Context();
  for (const Case& c : cases) {
    std::string outcome = "opened";
    std::vector<std::string> requests;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      CountedHandle<testing::RecordingDataSource> source =
          MakeCounted<testing::RecordingDataSource>(ctx, ctx, c.bytes);
      const auto error = testing::CaptureError(ctx, [&] { PdfDocument document(ctx, source); });
      if (error) outcome = "error " + std::to_string(error->code);
      requests = source->requests;
    });
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(requests, c.requests) << c.name;
  }
}

TEST(PdfDocumentTest, CatalogAndPageCountRequireTheirTypes) {
  testing::TestEngine engine;
  struct Case {
    const char* name;
    std::string catalog;  // object 1
    std::string pages;    // object 2
    std::string trailer;
    std::string expected;
  } cases[] = {
      {"valid", "<< /Pages 2 0 R >>", "<< /Count 3 >>", "/Root 1 0 R", "3"},
      {"Count 0", "<< /Pages 2 0 R >>", "<< /Count 0 >>", "/Root 1 0 R", "0"},
      {"no Root", "<< /Pages 2 0 R >>", "<< /Count 3 >>", "", "error 2"},
      {"Root not a dictionary", "[/Pages 2 0 R]", "<< /Count 3 >>", "/Root 1 0 R", "error 2"},
      {"Root free", "<< /Pages 2 0 R >>", "<< /Count 3 >>", "/Root 9 0 R", "error 2"},
      {"Pages missing", "<< >>", "<< /Count 3 >>", "/Root 1 0 R", "error 2"},
      {"Pages not a dictionary", "<< /Pages 2 0 R >>", "[3]", "/Root 1 0 R", "error 2"},
      {"Count missing", "<< /Pages 2 0 R >>", "<< >>", "/Root 1 0 R", "error 2"},
      {"Count a real", "<< /Pages 2 0 R >>", "<< /Count 3.0 >>", "/Root 1 0 R", "error 2"},
      {"Count negative", "<< /Pages 2 0 R >>", "<< /Count -1 >>", "/Root 1 0 R", "error 2"},
      {"Count out of range", "<< /Pages 2 0 R >>", "<< /Count 9999999999 >>", "/Root 1 0 R",
       "error 2"},
  };
  for (const Case& c : cases) {
    TestPdfWriter writer;
    writer.AddObject(1, c.catalog);
    writer.AddObject(2, c.pages);
    writer.SetTrailer(c.trailer);
    EXPECT_EQ(WithDocument(engine.Context(), writer.Finish(),
                           [](PdfDocument& document) {
                             return std::to_string(document.PageCount());
                           }),
              c.expected)
        << c.name;
  }
}

// A root Count that cannot be used (a file of one page declaring ten billion) gives way to the
// pages its kids reach, as the lookup by index walks them: a kid it would refuse ends the count.
TEST(PdfDocumentTest, AnUnusableRootCountCountsThePagesItsKidsReach) {
  testing::TestEngine engine;
  const struct {
    const char* name;
    std::string pages;  // object 2; object 3 is a page, 4 an intermediate node of two pages
    std::string expected;
  } cases[] = {
      {"Count beyond 32 bits", "<< /Type /Pages /Count 9999999999 /Kids [3 0 R] >>", "1"},
      {"Count missing", "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] >>", "4"},
      {"Count a real", "<< /Type /Pages /Count 4.0 /Kids [4 0 R 5 0 R 3 0 R] >>", "3"},
      {"a kid that is no reference", "<< /Type /Pages /Count -1 /Kids [3 0 R 7 3 0 R] >>", "1"},
      {"a kid that is no dictionary", "<< /Type /Pages /Count -1 /Kids [3 0 R 6 0 R 3 0 R] >>",
       "1"},
      {"an intermediate kid beyond 32 bits", "<< /Type /Pages /Kids [3 0 R 7 0 R 3 0 R] >>",
       "1"},
      {"no kids", "<< /Type /Pages /Count -1 /Kids [] >>", "0"},
      {"a usable Count is taken as declared", "<< /Type /Pages /Count 5 /Kids [3 0 R] >>", "5"},
  };
  for (const auto& c : cases) {
    TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, c.pages);
    writer.AddObject(3, "<< /Type /Page /Parent 2 0 R >>");
    writer.AddObject(4, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [3 0 R 3 0 R] >>");
    writer.AddObject(5, "<< /Type /Annot >>");
    writer.AddObject(6, "[/Page]");
    writer.AddObject(7, "<< /Type /Pages /Parent 2 0 R /Count 9999999999 /Kids [3 0 R] >>");
    writer.SetTrailer("/Root 1 0 R");
    EXPECT_EQ(WithDocument(engine.Context(), writer.Finish(),
                           [](PdfDocument& document) {
                             return std::to_string(document.PageCount());
                           }),
              c.expected)
        << c.name;
  }
}

TEST(PdfDocumentTest, EncryptEntryIsDetectedAndObjectsStillLoad) {
  testing::TestEngine engine;
  TestPdfWriter writer;
  writer.AddSimpleDocument(1);
  writer.AddObject(10, "<< /Filter /Standard /V 1 /R 2 /O (o) /U (u) /P -4 >>");
  writer.AddObject(11, "(stored bytes)");
  writer.SetTrailer("/Root 1 0 R /Encrypt 10 0 R");
  EXPECT_EQ(WithDocument(engine.Context(), writer.Finish(),
                         [](PdfDocument& document) {
                           return std::string(document.IsEncrypted() ? "yes " : "no ") +
                                  std::to_string(document.PageCount()) + " " +
                                  DescribeObject(document, 11);
                         }),
            "yes 1 <73746f726564206279746573>");
  TestPdfWriter plain;
  plain.AddSimpleDocument(1);
  EXPECT_EQ(WithDocument(engine.Context(), plain.Finish(),
                         [](PdfDocument& document) {
                           return std::string(document.IsEncrypted() ? "yes" : "no");
                         }),
            "no");
}

}  // namespace
}  // namespace scryva
