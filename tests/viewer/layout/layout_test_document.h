#pragma once
// Documents for the layout's tests: a page table over a small file written for the test, pages
// with given boxes (and rotations), and a reflow source whose answers the test sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/compute_layout.h"
#include "viewer/layout/layout_reflow_source.h"
#include "viewer/layout/page_layout.h"

namespace scryva::testing {

constexpr Fixed Pt(int32_t points) { return points << 16; }

// A page of the test file: its MediaBox and, when not 0, its Rotate.
struct TestPage {
  std::string media_box = "[0 0 612 792]";
  int rotate = 0;
};

// Pages written as given; the page tree's /Count says `count` when it is set (pages beyond those
// written exist only as estimates then, and must not be loaded).
inline std::string LayoutTestFile(const std::vector<TestPage>& pages,
                                  std::optional<int64_t> count = std::nullopt) {
  TestPdfWriter writer;
  std::string kids;
  int next = 3;
  for (const TestPage& page : pages) {
    kids += std::to_string(next) + " 0 R ";
    std::string body = "<< /Type /Page /Parent 2 0 R /MediaBox " + page.media_box;
    if (page.rotate != 0) body += " /Rotate " + std::to_string(page.rotate);
    writer.AddObject(next++, body + " >>");
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                          std::to_string(count.value_or(static_cast<int64_t>(pages.size()))) +
                          " >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

inline std::vector<TestPage> LetterPages(int n) { return std::vector<TestPage>(n); }

// A reflow source whose heights and reflowable pages the test sets; it counts the
// questions it is asked.
class ReflowDouble final : public LayoutReflowSource {
 public:
  ReflowedHeight GetReflowedHeight(const ReflowPlacement& placement, bool build) override {
    ++height_questions[placement.page];
    last_placement = placement;
    if (not_reflowable.count(placement.page) != 0) {
      return {ReflowedHeight::State::kNotReflowable, 0};
    }
    const auto known = heights.find(placement.page);
    if (known != heights.end() && (build || !heights_need_build)) {
      return {ReflowedHeight::State::kKnown, known->second};
    }
    return {ReflowedHeight::State::kUnknown, 0};
  }

  std::map<int32_t, Fixed> heights;
  bool heights_need_build = false;
  std::map<int32_t, bool> not_reflowable;
  std::map<int32_t, int> height_questions;
  ReflowPlacement last_placement;
};

// An engine, a document and its page table.
class LayoutTest : public ::testing::Test {
 protected:
  void Open(const std::vector<TestPage>& pages, std::optional<int64_t> count = std::nullopt) {
    bytes_ = LayoutTestFile(pages, count);
    source_ = MakeCounted<MemoryDataSource>(ctx(), ctx(),
                                            reinterpret_cast<const uint8_t*>(bytes_.data()),
                                            bytes_.size());
    document_ = MakeAccounted<PdfDocument>(ctx(), ctx(), source_);
    table_ = MakeAccounted<PageTable>(ctx(), ctx(), *document_, nullptr, true);
  }

  // Parameters of a window with bars of 10 pixels shown as needed.
  static ViewParams Params(int32_t width, int32_t height, int32_t mode = kLayoutSinglePage,
                           int32_t zoom = kZoomFitPage, int32_t page = 0) {
    ViewPosition position;
    position.page = page;
    position.window_x = 6;
    position.window_y = 6;
    ViewParams params = MakeViewParams(width, height, kBarAsNeeded, 10, kBarAsNeeded, 10, position);
    params.layout_mode = mode;
    params.zoom_mode = zoom;
    return params;
  }

  AccountedPtr<PageLayout> Layout(const ViewParams& params, bool load = true,
                                  LayoutReflowSource* reflow = nullptr) {
    auto layout = MakeAccounted<PageLayout>(ctx(), ctx(), params, table_->PageCount());
    ComputeLayout(*table_, reflow, params, *layout, load);
    return layout;
  }

  EngineContext& ctx() { return engine_.Context(); }
  PageTable& table() { return *table_; }

  TestEngine engine_;
  std::string bytes_;
  DataSourceHandle source_;
  AccountedPtr<PdfDocument> document_;
  AccountedPtr<PageTable> table_;
};

}  // namespace scryva::testing
