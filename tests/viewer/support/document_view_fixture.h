#pragma once
// A handheld's document window on the scripted host with a document and its rendered view,
// made as the open installs them; each suite brings its page-slot renderer.

#include <functional>
#include <string>
#include <vector>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/document/viewer_document.h"
#include "viewer/session/host_calls.h"
#include "viewer/start/viewer_start.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva::testing {

// `pages` blank pages of `width` x `height` points, and whatever the catalog gets beside its
// pages.
inline std::string Pages(int pages, const std::string& catalog_extra = "", int height = 400,
                         int width = 300) {
  TestPdfWriter writer;
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    writer.AddObject(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                std::to_string(width) + " " + std::to_string(height) + "] >>");
    kids += std::to_string(3 + i) + " 0 R ";
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                          " >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// A pixel of a window whose host draws 32 bits per pixel.
inline RgbColor WindowPixel(ScriptedWindow& window, int32_t x, int32_t y) {
  const BitmapPixels& pixels = *window.Framebuffer().Pixels();
  const uint8_t* p = pixels.rows + static_cast<ptrdiff_t>(y) * pixels.stride + x * 4;
  return {p[2], p[1], p[0]};
}

// Every pixel of a window whose host draws 32 bits per pixel, row by row, as 32-bit words.
inline std::vector<uint32_t> WindowWords(ScriptedWindow& window) {
  const BitmapPixels& pixels = *window.Framebuffer().Pixels();
  std::vector<uint32_t> words;
  for (int32_t y = 0; y < pixels.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels.rows + y * pixels.stride);
    words.insert(words.end(), row, row + pixels.width);
  }
  return words;
}

// The view placed with page 0's cell offset (x, y) points at the window's top-left corner.
inline void PlaceAtCellOffset(ViewParams& params, int32_t x, int32_t y) {
  params.position.page = 0;
  params.position.kind = ViewPosition::kCellOffset;
  params.position.x = x << 16;
  params.position.y = y << 16;
  params.position.window_x = 0;
  params.position.window_y = 0;
}

inline bool SameColor(RgbColor a, RgbColor b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class DocumentViewFixture : public ViewerFixture {
 protected:
  // The viewer started with no document, its document window 240 x 300.
  void StartViewer() {
    Create();
    ASSERT_TRUE(ViewerOpenPath(Context(), nullptr));
    // No Open command after the splash: the tests open their own documents.
    HostCallDestroyTimer(Engine(), Session().Host(), Session().start_timer);
    HostCallSetWindowRect(Engine(), Window(), {0, 0, 240, 300});
  }
  void CloseViewer() {
    Session().document_view.Reset();
    view_.reset();
    document_.reset();
  }

  // The document over `bytes`, with every page admitted (a whole file) or none yet.
  void OpenDocument(const std::string& bytes, bool whole_file = true) {
    bytes_ = bytes;
    EngineContext& ctx = Engine();
    DataSourceHandle source = MakeCounted<MemoryDataSource>(
        ctx, ctx, reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size());
    document_ = MakeAccounted<ViewerDocument>(ctx, ctx, &Session(), source);
    document_->AssignOwnedDocument(MakeAccounted<PdfDocument>(ctx, ctx, source));
    document_->AssignOwnedPageTable(
        MakeAccounted<PageTable>(ctx, ctx, *document_->Pdf(), document_.get(), whole_file));
    // As the open reads it: the pages not read yet are taken to be like page 0.
    if (whole_file) document_->Pages()->EnsurePageGeometry(0);
  }
  // The view of the open document over the document window, as the open job installs it.
  void MakeViewWith(PageSlotRenderer& renderer, LayoutReflowSource* reflow) {
    EngineContext& ctx = Engine();
    IntRect window;
    HostCallGetWindowRect(ctx, Window(), window);
    const DocumentViewRequest request{ctx,    *document_, Session(), window.x1 - window.x0,
                                      window.y1 - window.y0, 1, 12, 1, 12};
    view_ = MakeAccounted<RenderedDocumentView>(ctx, request, renderer, reflow);
    view_->StartFirstUpdate();
  }
  HostWindow* Window() { return Session().Window(kDocumentWindow); }
  ScriptedWindow& Screen() { return *host_.Window(Window()); }
  ViewState& State() { return view_->State(); }
  // Gives the tasks time until nothing renders or waits and the view's task is idle.
  void Settle() {
    host_.FireTimersUntil([&] {
      const PageViewOwner::Counts& counts = State().render_jobs.counts;
      return counts.waiting + counts.claimed + counts.rendering == 0 && view_->Queue().IsIdle();
    });
  }
  // Changes the view's parameters as navigation does and wakes the view's task.
  void SetParams(const std::function<void(ViewParams&)>& change) {
    {
      SemaphoreLock lock(view_->ViewLock());
      change(State().view.params);
      State().view.layout_dirty = true;
      State().view.params_changed = true;
    }
    view_->Wake();
  }
  // The same, and the view settled after it.
  void ChangeParams(const std::function<void(ViewParams&)>& change) {
    SetParams(change);
    Settle();
  }

  std::string bytes_;
  AccountedPtr<ViewerDocument> document_;
  AccountedPtr<RenderedDocumentView> view_;
};

}  // namespace scryva::testing
