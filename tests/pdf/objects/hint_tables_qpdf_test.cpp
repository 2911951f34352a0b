// Hint tables that qpdf wrote (a black-box reference): the page objects the hints name must be
// the pages of the page tree in order, and each page's byte ranges must hold every object the
// page needs, and the cross-reference entries that locate them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/io/file_data_source.h"
#include "pdf/io/range_set.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "scryva_build_paths.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/corpus_sample.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

constexpr int kPages = 12;

class HintTablesQpdfTest : public ::testing::Test {
 public:
  // The page objects in page order, as qpdf walks the page tree.
  static std::vector<int> QpdfPages(const std::string& path);

 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    // Twelve pages: a font every page uses, a second font and an image that pages 4 to 8
    // share (so that a shared objects section exists apart from the first page), an outline.
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>");
    writer.AddObject(3, "<< /Type /Outlines /First 4 0 R /Last 4 0 R /Count 1 >>");
    writer.AddObject(4, "<< /Title (One) /Parent 3 0 R /Dest [20 0 R /Fit] >>");
    writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    writer.AddObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    writer.AddStream(7, "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                        "/BitsPerComponent 8 >>",
                     std::string(64, 'x'));
    std::string kids;
    for (int i = 0; i < kPages; ++i) {
      const int page = 20 + 2 * i;
      const bool shared = i >= 4 && i <= 8;
      kids += std::to_string(page) + " 0 R ";
      std::string resources = "/Font << /F1 5 0 R" + std::string(shared ? " /F2 6 0 R" : "") + " >>";
      if (shared) resources += " /XObject << /Im 7 0 R >>";
      writer.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                                 std::to_string(page + 1) + " 0 R /Resources << " + resources +
                                 " >> >>");
      std::string text;
      for (int line = 0; line <= i; ++line) {
        text += "BT /F1 12 Tf 72 " + std::to_string(700 - 14 * line) + " Td (page " +
                std::to_string(i) + ") Tj ET\n";
      }
      writer.AddStream(page + 1, "<< >>", text, /*flate=*/i % 2 == 1);
    }
    writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                            " >>");
    writer.SetTrailer("/Root 1 0 R");
    original_ = scratch_.File("original.pdf");
    writer.WriteTo(original_);
  }

  std::string Linearize(const std::string& options, const std::string& name) {
    const std::string path = scratch_.File(name);
    const auto result = RunCommand("qpdf --linearize " + options + " " + ShellQuote(original_) +
                                   " " + ShellQuote(path) + "; echo $?");
    EXPECT_EQ(result.output, "0\n") << options;
    return path;
  }

  // The objects a page needs: the page, then what it refers to, not back up the tree.
  static void CollectObjects(PdfDocument& document, const PdfValue& value, std::set<int>* out,
                             int depth) {
    if (depth > 8) return;
    if (value.type == kValueReference) {
      const PdfReference& reference = *value.payload.reference;
      if (!out->insert(reference.number).second) return;
      CollectObjects(document, document.GetObject(reference).Value(), out, depth + 1);
      return;
    }
    if (value.type != kValueArray && value.type != kValueDictionary) return;
    const auto& values = value.payload.container->values;
    for (auto it = values.begin(); it != values.end(); ++it) {
      if (value.type == kValueDictionary) {
        // Skip the key, and the Parent entry's value.
        const bool parent = testing::DescribeValue(*it) == "/Parent";
        if (++it == values.end()) break;
        if (parent) continue;
      }
      CollectObjects(document, *it, out, depth + 1);
    }
  }

  // Where an object stored at a file offset lies: [start, end) through "endobj"; nothing
  // for an object kept in an object stream. (qpdf packs objects of several pages into
  // object streams that its hints place with the outlines, not with the pages.)
  static std::optional<std::pair<int64_t, int64_t>> Extent(PdfDocument& document,
                                                           const std::string& bytes, int number) {
    const XRefEntry entry = document.FindXRefEntry(number);
    if (entry.kind == XRefEntryKind::kCompressed) return std::nullopt;
    EXPECT_EQ(entry.kind, XRefEntryKind::kInUse) << "object " << number;
    const size_t end = bytes.find("endobj", entry.offset);
    return std::make_pair(static_cast<int64_t>(entry.offset), static_cast<int64_t>(end) + 6);
  }

  void Check(const std::string& path, bool stream_section) {
    const std::vector<int> expected = QpdfPages(path);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kPages));
    const std::string bytes = testing::ReadFileBytes(path);
    EXPECT_NO_ENGINE_ERROR(ctx(), CheckDocument(path, bytes, expected, stream_section));
  }

  void CheckDocument(const std::string& path, const std::string& bytes,
                     const std::vector<int>& expected, bool stream_section) {
    {
      PdfDocument document(ctx(), MakeCounted<FileDataSource>(
                                      ctx(), ctx(), std::u16string(path.begin(), path.end())));
      ASSERT_TRUE(document.IsLinearized());
      ASSERT_TRUE(EnsureHintTables(document));
      EXPECT_EQ(document.Hints().main_section_is_stream, stream_section);
      const int64_t table = document.LinearizationDictionary()->GetInt("T") + 1;
      const int64_t first_page_end = document.LinearizationDictionary()->GetInt("E");
      for (int32_t i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LinearizedPageObjectNumber(document, i), expected[static_cast<size_t>(i)]);
        EXPECT_EQ(LinearizedPageIndexFromNumber(document, expected[static_cast<size_t>(i)]), i);
        const ByteRangeSet ranges = PageByteRanges(document, i);
        EXPECT_NE(ranges.First()->end - ranges.First()->start,
                  static_cast<int64_t>(bytes.size()))
            << "the whole file";
        std::set<int> objects;
        PdfValue page = MakeReferenceValue(nullptr);
        const PdfReference reference{expected[static_cast<size_t>(i)], 0};
        page.payload.reference = &reference;
        CollectObjects(document, page, &objects, 0);
        EXPECT_GE(objects.size(), 3u);  // the page, its contents, a font
        int checked = 0;
        for (int number : objects) {
          const auto extent = Extent(document, bytes, number);
          if (!extent) continue;
          ++checked;
          EXPECT_TRUE(ranges.ContainsRange(extent->first, extent->second))
              << "object " << number << " at [" << extent->first << "," << extent->second << ")";
          // The main table's entry (20 bytes at its place) for objects after the first page;
          // the first page's objects are listed by the first-page section. A stream section
          // is asked for whole.
          if (!stream_section && extent->first >= first_page_end) {
            EXPECT_TRUE(ranges.ContainsRange(table + 20 * int64_t{number},
                                             table + 20 * int64_t{number} + 20))
                << "entry of object " << number;
          }
        }
        EXPECT_GE(checked, 2);  // the page and its contents at least
      }
      // The outline: its objects and what comes before the first page.
      const ByteRangeSet outline = OutlineRanges(document);
      const int32_t outlines = document.GetCatalog().GetUnresolved("Outlines").Value().payload.reference->number;
      // Kept in an object stream, the outline lies where that stream lies.
      const XRefEntry entry = document.FindXRefEntry(outlines);
      const auto extent = Extent(
          document, bytes,
          entry.kind == XRefEntryKind::kCompressed ? entry.stream_number : outlines);
      ASSERT_TRUE(extent);
      EXPECT_TRUE(outline.ContainsRange(extent->first, extent->second));
    }
  }

  EngineContext& ctx() { return engine_.Context(); }

  testing::TestEngine engine_;
  testing::ScratchDirectory scratch_;
  std::string original_;
};

std::vector<int> HintTablesQpdfTest::QpdfPages(const std::string& path) {
  std::vector<int> pages;
  std::istringstream lines(RunCommand("qpdf --show-pages " + ShellQuote(path)).output);
  std::string line;
  while (std::getline(lines, line)) {
    int index = 0;
    int number = 0;
    if (std::sscanf(line.c_str(), "page %d: %d 0 R", &index, &number) == 2) pages.push_back(number);
  }
  return pages;
}

TEST_F(HintTablesQpdfTest, ClassicTables) { Check(Linearize("", "linearized.pdf"), false); }

TEST_F(HintTablesQpdfTest, CrossReferenceStreamsAndObjectStreams) {
  Check(Linearize("--object-streams=generate", "objstm.pdf"), true);
}

TEST_F(HintTablesQpdfTest, ToolListsThePagesQpdfShows) {
  const std::string path = Linearize("", "tool.pdf");
  const std::vector<int> expected = QpdfPages(path);
  const std::string listing =
      RunCommand(ShellQuote(SCRYVA_TOOL_PATH) + " hints " + ShellQuote(path)).output;
  std::istringstream lines(listing);
  std::string line;
  std::vector<int> listed;
  while (std::getline(lines, line)) {
    int index = 0;
    int number = 0;
    if (std::sscanf(line.c_str(), "page %d: object %d", &index, &number) == 2) listed.push_back(number);
  }
  EXPECT_EQ(listed, expected) << listing;
}

// Real linearized files: whenever their hints load, the pages they name are the page tree's.
// Files whose hints are unusable fall back (no answer is better than a wrong one), but the
// lookups must never disagree with the tree.
TEST(HintTablesCorpusTest, LoadedHintsNameThePageTreesPages) {
  const std::string corpus = SCRYVA_CORPUS_DIR;
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  std::ifstream manifest(corpus + "/pdfjs/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  int loaded = 0;
  testing::CorpusSample sample;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, bytes, password, features;
    std::getline(fields, name, '\t');
    std::getline(fields, bytes, '\t');
    std::getline(fields, password, '\t');
    std::getline(fields, features, '\t');
    if (!password.empty() || ("," + features + ",").find(",linearized,") == std::string::npos ||
        !sample.Take()) {
      continue;
    }
    SCOPED_TRACE(name);
    const std::string path = corpus + "/pdfjs/" + name;
    std::vector<int> listed;
    bool hinted = false;
    EXPECT_NO_ENGINE_ERROR(ctx, {
      PdfDocument document(ctx, MakeCounted<FileDataSource>(
                                    ctx, ctx, std::u16string(path.begin(), path.end())));
      hinted = EnsureHintTables(document);
      if (hinted) {
        for (int32_t i = 0; i < document.Hints().tables->PageCount(); ++i) {
          listed.push_back(LinearizedPageObjectNumber(document, i));
        }
      }
    });
    if (!hinted) continue;
    ++loaded;
    EXPECT_EQ(listed, HintTablesQpdfTest::QpdfPages(path));
  }
  // The corpus holds dozens of linearized files with sound hints.
  EXPECT_GE(loaded, 40 / testing::kCorpusEvery);
}

}  // namespace
}  // namespace scryva
