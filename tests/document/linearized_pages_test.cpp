// A linearized file with usable hint tables finds its pages without the page tree: asking for
// every page's reference loads no page-tree node and no page; the references are the pages
// qpdf (a black-box reference) finds in the tree. A file whose hints are unusable finds the
// same pages through the tree.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/page_tree.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/value_checks.h"
#include "tests/document/page_tree_fixture.h"
#include "tests/support/external_tools.h"

namespace scryva {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

constexpr int kPages = 12;

class LinearizedPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    // Twelve pages in two Pages kids of six.
    testing::TestPdfWriter writer;
    writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 12 /MediaBox [0 0 612 792] >>");
    std::string kids[2];
    for (int i = 0; i < kPages; ++i) {
      const int page = 20 + 2 * i;
      const int parent = i < 6 ? 3 : 4;
      kids[i / 6] += std::to_string(page) + " 0 R ";
      writer.AddObject(page, "<< /Type /Page /Parent " + std::to_string(parent) +
                                 " 0 R /Contents " + std::to_string(page + 1) + " 0 R >>");
      writer.AddStream(page + 1, "<< >>", "BT (page " + std::to_string(i) + ") Tj ET");
    }
    writer.AddObject(3, "<< /Type /Pages /Kids [" + kids[0] + "] /Count 6 /Parent 2 0 R >>");
    writer.AddObject(4, "<< /Type /Pages /Kids [" + kids[1] + "] /Count 6 /Parent 2 0 R >>");
    writer.SetTrailer("/Root 1 0 R");
    const std::string original = scratch_.File("original.pdf");
    writer.WriteTo(original);
    path_ = scratch_.File("linearized.pdf");
    const auto result = RunCommand("qpdf --linearize " + ShellQuote(original) + " " +
                                   ShellQuote(path_) + "; echo $?");
    ASSERT_EQ(result.output, "0\n");
    bytes_ = testing::ReadFileBytes(path_);
    // The page objects as qpdf walks the tree.
    const auto pages = RunCommand("qpdf --show-pages " + ShellQuote(path_));
    for (size_t at = 0; (at = pages.output.find("page ", at)) != std::string::npos;) {
      const size_t colon = pages.output.find(": ", at);
      const size_t end = pages.output.find(" R", colon);
      expected_.push_back(pages.output.substr(colon + 2, end - colon - 2));
      at = end;
    }
    ASSERT_EQ(expected_.size(), static_cast<size_t>(kPages));
  }

  // Every page's reference, and the object numbers the document loaded meanwhile.
  std::string ReferencesAndLoads(const std::string& bytes, std::vector<std::string>& references,
                                 std::set<int32_t>& loaded) {
    return testing::WithDocument(engine_.Context(), bytes, [&](PdfDocument& document) {
      for (int32_t i = 0; i < kPages; ++i) {
        references.push_back(testing::RefText(PageRefByIndex(document, i)));
      }
      document.Objects().ForEach([&](int32_t number, const LoadedObject&) { loaded.insert(number); });
      // Only now the page tree's nodes are looked at, to name them.
      std::string hints = EnsureHintTables(document) ? "hints" : "no hints";
      const PdfObject root = document.GetCatalog().GetUnresolved("Pages");
      const int32_t root_number = ValueAsReference(document.Context(), root.Value()).number;
      for (int32_t i = 0; i < kPages; ++i) {
        const PdfObject page = GetPageByIndex(document, i);
        EXPECT_EQ(PageIndexFromRef(document, PageRefByIndex(document, i)), i);
        static_cast<void>(page);
      }
      return hints + (loaded.count(root_number) != 0 ? ", root loaded" : "");
    });
  }

  testing::TestEngine engine_;
  testing::ScratchDirectory scratch_;
  std::string path_;
  std::string bytes_;
  std::vector<std::string> expected_;
};

TEST_F(LinearizedPagesTest, HintTablesAnswerWithoutThePageTree) {
  std::vector<std::string> references;
  std::set<int32_t> loaded;
  EXPECT_EQ(ReferencesAndLoads(bytes_, references, loaded), "hints");
  EXPECT_EQ(references, expected_);
  // The hint stream is read at its offset, not as a cached object: nothing was loaded.
  EXPECT_TRUE(loaded.empty()) << loaded.size() << " objects loaded, the first "
                              << *loaded.begin();
}

TEST_F(LinearizedPagesTest, UnusableHintTablesFallBackToTheTree) {
  // "/H [offset length]" with the length cut to a few bytes: the tables cannot be read.
  std::string damaged = bytes_;
  const size_t h = damaged.find("/H [");
  ASSERT_NE(h, std::string::npos);
  const size_t length_at = damaged.find(' ', h + 4) + 1;
  const size_t length_end = damaged.find(']', length_at);
  const std::string length = damaged.substr(length_at, length_end - length_at);
  damaged.replace(length_at, length.size(), std::string(length.size() - 1, ' ') + "9");
  std::vector<std::string> references;
  std::set<int32_t> loaded;
  EXPECT_EQ(ReferencesAndLoads(damaged, references, loaded), "no hints, root loaded");
  EXPECT_EQ(references, expected_);
}

}  // namespace
}  // namespace scryva
