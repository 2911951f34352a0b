#pragma once
// A document view on the scripted host for the command tests: a file of given pages (mixed
// sizes and rotations welcome), the view made as the open installs it, operations run as a
// command's call runs them (on the view's state, under the view lock, then the view's update
// on its own task), and the layout's answers at hand.

#include <functional>
#include <vector>

#include "tests/viewer/layout/layout_test_document.h"
#include "tests/viewer/support/document_view_fixture.h"
#include "tests/viewer/support/flat_page_renderer.h"

namespace scryva::testing {

class CommandViewTest : public DocumentViewFixture {
 protected:
  void SetUp() override { StartViewer(); }
  void TearDown() override { Close(); }

  // The session forgets the document and its view before they go.
  void Close() {
    Session().current_document.Reset();
    CloseViewer();
  }

  // The view of a document of these pages, settled in the given layout and zoom.
  void Show(const std::vector<TestPage>& pages, int32_t layout_mode = kLayoutSinglePage,
            int32_t zoom_mode = kZoomFitPage, Fixed scale = kFixedOne,
            LayoutReflowSource* reflow = nullptr) {
    ShowFile(LayoutTestFile(pages), layout_mode, zoom_mode, scale, reflow);
  }
  void ShowFile(const std::string& bytes, int32_t layout_mode = kLayoutSinglePage,
                int32_t zoom_mode = kZoomFitPage, Fixed scale = kFixedOne,
                LayoutReflowSource* reflow = nullptr) {
    // A view shown before goes first, before its document.
    if (view_) Close();
    OpenDocument(bytes);
    // Every page's own size and rotation, as a view that has rendered them knows them.
    PageTable& table = *document_->Pages();
    for (int32_t page = 0; page < table.PageCount(); ++page) table.EnsurePageGeometry(page);
    MakeViewWith(slot_renderer_ != nullptr ? *slot_renderer_ : renderer_, reflow);
    // Installed as the open installs them, owned by the test.
    Session().current_document.Reset(&Engine(), document_.get(), nullptr);
    Session().document_view.Reset(&Engine(), view_.get(), nullptr);
    Session().page_count = document_->PageCount();
    Settle();
    if (layout_mode != kLayoutSinglePage || zoom_mode != kZoomFitPage) {
      ChangeParams([&](ViewParams& params) {
        params.layout_mode = layout_mode;
        params.zoom_mode = zoom_mode;
        params.explicit_scale = scale;
      });
    }
  }
  // Pages of 300 x 400 points.
  static std::vector<TestPage> Pages(int n) {
    return std::vector<TestPage>(n, TestPage{"[0 0 300 400]", 0});
  }

  // Runs an operation as a command runs it, then lets the view update and render.
  void Apply(const std::function<void(ViewState&)>& operation) {
    {
      SemaphoreLock lock(view_->ViewLock());
      operation(State());
    }
    view_->Wake();
    Settle();
  }
  // Puts the view at a cell offset of page n, its point at window pixel (0, 0).
  void MoveTo(int32_t page, int32_t x_pixels, int32_t y_pixels) {
    ChangeParams([&](ViewParams& params) {
      params.position = ViewPosition{};
      params.position.page = page;
      params.position.x = x_pixels * 65'536;
      params.position.y = y_pixels * 65'536;
    });
  }

  const PageLayout& Layout() { return State().Layout(); }

  FlatPageRenderer renderer_{host_};
  // Set: the view draws with this renderer instead.
  PageSlotRenderer* slot_renderer_ = nullptr;
};

}  // namespace scryva::testing
