// The page table's geometry runs over small documents written for each test: estimates, exact
// pages, the observers told only when a shape differs, and the view's rotation.

#include "viewer/document/page_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

// A document whose page i has boxes[i] as MediaBox (and the rest, when given, Rotate entries).
std::string PagesWithBoxes(const std::vector<std::string>& boxes, const std::string& page_extra = "") {
  testing::TestPdfWriter writer;
  std::string kids;
  int next = 3;
  for (const std::string& box : boxes) {
    kids += std::to_string(next) + " 0 R ";
    writer.AddObject(next++, "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " " + page_extra +
                                 " >>");
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                          std::to_string(boxes.size()) + " >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

struct CountingObserver final : PageTableObserver {
  void PageGeometryChanged() override { ++calls; }
  int calls = 0;
};

constexpr Fixed Pt(int32_t points) { return points << 16; }

class PageTableTest : public ::testing::Test {
 protected:
  void Open(const std::string& bytes) {
    bytes_ = bytes;
    source_ = MakeCounted<MemoryDataSource>(ctx(), ctx(),
                                            reinterpret_cast<const uint8_t*>(bytes_.data()),
                                            bytes_.size());
    document_ = MakeAccounted<PdfDocument>(ctx(), ctx(), source_);
    table_ = MakeAccounted<PageTable>(ctx(), ctx(), *document_, nullptr, true);
  }
  // The records as {end page, geometry}.
  std::vector<std::pair<int32_t, PageGeometry>> Runs() {
    std::vector<std::pair<int32_t, PageGeometry>> out;
    for (const auto& record : table_->GeometryRuns().Records()) {
      out.emplace_back(record.end_page, record.payload);
    }
    return out;
  }
  EngineContext& ctx() { return engine_.Context(); }

  testing::TestEngine engine_;
  std::string bytes_;
  DataSourceHandle source_;
  AccountedPtr<PdfDocument> document_;
  AccountedPtr<PageTable> table_;
};

TEST_F(PageTableTest, ANewTableEstimatesEveryPageAsLetterAndAdmitsAllOfAWholeFile) {
  testing::RunInEngine(ctx(), [&] {
    Open(PagesWithBoxes({"[0 0 100 100]", "[0 0 200 100]"}));
    EXPECT_EQ(table_->PageCount(), 2);
    for (int32_t page : {0, 1, 5, INT32_MAX}) {
      EXPECT_EQ(table_->GetPageGeometry(page, false), kDefaultPageGeometry) << page;
    }
    EXPECT_TRUE(table_->Admission().admitted.ContainsRange(0, 2));
    EXPECT_EQ(table_->Admission().admitted.RangeCount(), 1u);
    EXPECT_TRUE(table_->IsPageReflowable(1));
    table_->SetPageNotReflowable(1);
    EXPECT_FALSE(table_->IsPageReflowable(1));
    EXPECT_TRUE(table_->IsPageReflowable(2));
    // Pages beyond the document are never read: their estimate stays.
    EXPECT_EQ(table_->GetPageGeometry(7, true), kDefaultPageGeometry);
    EXPECT_FALSE(table_->LoadPageGeometry(7));
  });
}

TEST_F(PageTableTest, ReadingPagesSplitsMergesAndNotifiesOnlyOnANewShape) {
  testing::RunInEngine(ctx(), [&] {
    std::vector<std::string> boxes(100, "[0 0 612 792]");
    boxes[7] = "[0 0 595 842]";
    Open(PagesWithBoxes(boxes));
    CountingObserver observer;
    table_->AddObserver(observer);

    const PageGeometry letter{0, 0, 0, 0, Pt(612), Pt(792)};
    PageGeometry letter_estimate = letter;
    letter_estimate.estimated = 1;
    EXPECT_EQ(table_->GetPageGeometry(5, true), letter);
    using Runs_ = std::vector<std::pair<int32_t, PageGeometry>>;
    EXPECT_EQ(Runs(), (Runs_{{5, kDefaultPageGeometry}, {6, letter}, {INT32_MAX, letter_estimate}}));
    EXPECT_EQ(observer.calls, 0);

    // Page 6 has page 5's shape: one run, no word to the views.
    EXPECT_TRUE(table_->LoadPageGeometry(6));
    EXPECT_EQ(Runs(), (Runs_{{5, kDefaultPageGeometry}, {7, letter}, {INT32_MAX, letter_estimate}}));
    EXPECT_EQ(observer.calls, 0);

    // Page 7 differs: told once, and the pages after it are estimated like it.
    const PageGeometry a4{0, 0, 0, 0, Pt(595), Pt(842)};
    PageGeometry a4_estimate = a4;
    a4_estimate.estimated = 1;
    EXPECT_EQ(table_->GetPageGeometry(7, true), a4);
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(Runs(), (Runs_{{5, kDefaultPageGeometry}, {7, letter}, {8, a4},
                             {INT32_MAX, a4_estimate}}));
    // An exact page is read once: no second notification.
    table_->EnsurePageGeometry(7);
    EXPECT_EQ(observer.calls, 1);
    // Page 9, letter again, differs from its estimate (A4): told again.
    table_->EnsurePageGeometry(9);
    EXPECT_EQ(observer.calls, 2);
    EXPECT_EQ(table_->GetPageGeometry(8, false), a4_estimate);
    EXPECT_EQ(table_->GetPageGeometry(99, false), letter_estimate);
    table_->RemoveObserver(observer);
    table_->EnsurePageGeometry(2);
    EXPECT_EQ(observer.calls, 2);
  });
}

TEST_F(PageTableTest, TheViewRotationTurnsTheLargestPageSize) {
  testing::RunInEngine(ctx(), [&] {
    Open(PagesWithBoxes({"[0 0 612 792]", "[0 0 300 400]"}));
    table_->view_rotation = 90;
    const PageGeometry first = table_->ReadPageGeometry(0);
    EXPECT_EQ(first.rotate, 0);
    EXPECT_EQ(table_->largest_page_width, Pt(792));
    EXPECT_EQ(table_->largest_page_height, Pt(612));
    // A smaller page leaves the largest size alone.
    table_->ReadPageGeometry(1);
    EXPECT_EQ(table_->largest_page_width, Pt(792));
  });
}

TEST_F(PageTableTest, APageRotationIsKeptWithTheUnturnedBox) {
  testing::RunInEngine(ctx(), [&] {
    Open(PagesWithBoxes({"[0 0 612 792]"}, "/Rotate -90"));
    const PageGeometry page = table_->GetPageGeometry(0, true);
    EXPECT_EQ(page, (PageGeometry{0, 270, 0, 0, Pt(612), Pt(792)}));
    EXPECT_EQ(table_->largest_page_width, Pt(792));
    EXPECT_EQ(table_->largest_page_height, Pt(612));
  });
}

TEST_F(PageTableTest, AMalformedPageLeavesItsEstimate) {
  testing::RunInEngine(ctx(), [&] {
    Open(PagesWithBoxes({"[0 0 612 792]", "(not a box)"}));
  });
  const std::optional<ErrorRecord> error =
      testing::CaptureError(ctx(), [&] { table_->GetPageGeometry(1, true); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kMalformed));
  EXPECT_EQ(table_->GetPageGeometry(1, false), kDefaultPageGeometry);
}

}  // namespace
}  // namespace scryva
