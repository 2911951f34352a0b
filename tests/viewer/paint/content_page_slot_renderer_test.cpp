// The program's page-slot renderer on the scripted host: a finished surface holds exactly the
// pixels of the page drawn whole as a picture is drawn at the same scale, cropped to the
// visible part of the slot, in each pixel layout and after a scroll; the window shows them.

#include "viewer/paint/content_page_slot_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/display_list/display_list.h"
#include "content/records/cached_content.h"
#include "content/render/render_notifier.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "document/reflow/reflowed_page.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "raster/memory_bitmap.h"
#include "runtime/arena.h"
#include "runtime/fixed_matrix.h"
#include "runtime/memory_accountant.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/viewer/support/document_view_fixture.h"
#include "viewer/document/page_content_cache.h"
#include "viewer/document/viewer_document.h"
#include "viewer/pages/viewer_reflow_source.h"
#include "viewer/paint/page_drawing.h"
#include "viewer/session/host_calls.h"
#include "viewer/start/viewer_start.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/window/viewer_paint.h"

namespace scryva::testing {
namespace {

// One page of paths, text, an image and a transparency group, 300 x 400 unless another box
// (and a rotation) is given.
std::string MixedPage(const std::string& box = "0 0 300 400", int rotate = 0,
                      const std::string& page_extra = "") {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3,
                   "<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Rotate " +
                       std::to_string(rotate) + " " + page_extra + " /Contents 4 0 R "
                   "/Resources << /Font << /F1 5 0 R >> /XObject << /G 6 0 R >> >> >>");
  writer.AddStream(4, "<< >>",
                   "0.8 0.1 0.1 rg 20 300 120 80 re f "
                   "0 0 1 RG 4 w 10 10 m 290 390 l S "
                   "BT /F1 24 Tf 30 250 Td (Slot) Tj ET "
                   "q 60 0 0 40 180 40 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID "
                   "ff000000ff000000ffffff00> EI Q "
                   "/G Do");
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.AddStream(6,
                   "<< /Type /XObject /Subtype /Form /BBox [0 0 300 400] "
                   "/Group << /S /Transparency /I true >> "
                   "/Resources << /ExtGState << /A << /ca 0.5 >> >> >> >>",
                   "/A gs 0 0.6 0.2 rg 100 100 150 200 re f 0.2 0.2 0.9 rg 150 150 120 120 re f");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

class SilentNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

// A document view whose page 0 is checked against the page drawn whole as a picture.
class PagePictureFixture : public DocumentViewFixture {
 protected:
  // The page drawn whole at 72 `scale` dpi, as the render command draws it.
  std::unique_ptr<MemoryBitmap> Reference(int32_t kind, double scale = 1.0) {
    std::unique_ptr<MemoryBitmap> bitmap;
    std::optional<ErrorRecord> error;
    OnWorker([&](EngineContext& ctx) { error = TryRun(ctx, [&] {
      const PdfObject page = GetPageByIndex(*document_->Pdf(), 0);
      FixedRect box;
      int32_t rotation = 0;
      ReadPageBoxes(ctx, page, box, rotation);
      const PagePixelFrame frame = MeasurePage(box, rotation, scale, PageUserUnit(page));
      ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
      GroupPainter* painter =
          CreateSrgbPagePainter(ctx, document_->Caches(), {0, 0, frame.width, frame.height});
      const ContentScopeHandle scope = MakeCounted<PageContentScope>(ctx, page);
      DisplayList list(ctx, scope);
      SilentNotifier notifier;
      DrawPageContent(ctx, *painter, frame.matrix, list, document_->Caches(), notifier);
      bitmap = std::make_unique<MemoryBitmap>(kind, frame.width, frame.height);
      CopyPagePixels(ctx, *painter, {0, 0, frame.width, frame.height}, bitmap->Target(), {});
    }); });
    EXPECT_FALSE(error.has_value()) << (error ? error->code : 0);
    return bitmap;
  }
  // Every surface pixel's bytes against the reference's at the surface's place in the slot
  // (the padding byte of 32 bits aside).
  void ExpectSurfaceMatches(MemoryBitmap& reference) {
    PageViewHandle cell = State().grid.Lookup(0);
    ASSERT_TRUE(cell);
    PageView& view = *cell;
    ASSERT_TRUE(view.HasSurface());
    EXPECT_EQ(view.State(), kPageViewDone);
    ViewSurface& surface = *view.surface.Get();
    const BitmapPixels& pixels = *surface.Bitmap().Pixels();
    const int32_t bytes = reference.BytesPerPixel();
    const int32_t compared = std::min(bytes, 3);
    int mismatches = 0;
    for (int32_t y = 0; y < surface.Height(); ++y) {
      for (int32_t x = 0; x < surface.Width(); ++x) {
        const uint8_t* p = pixels.rows + static_cast<ptrdiff_t>(y) * pixels.stride + x * bytes;
        const uint8_t* want = reference.PixelAt(x + view.surface_origin_x, y + view.surface_origin_y);
        if (!std::equal(p, p + compared, want)) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
};

class ContentPageSlotRendererTest : public PagePictureFixture,
                                    public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    host_.bitmap_format = GetParam();
    StartViewer();
  }
  void TearDown() override { CloseViewer(); }
  void Open(const std::string& bytes) {
    OpenDocument(bytes);
    MakeViewWith(renderer_, nullptr);
  }

  // The view in continuous reflow at 100 %.
  void ShowReflowedAt100() {
    ChangeParams([](ViewParams& params) {
      params.layout_mode = kLayoutReflowContinuous;
      params.zoom_mode = kZoomExplicit;
      params.explicit_scale = kFixedOne;
    });
  }

  ContentPageSlotRenderer renderer_{host_};
};

TEST_P(ContentPageSlotRendererTest, FinishedSurfaceIsThePagePictureCropped) {
  Open(MixedPage());
  // The bitmap formats are the raster kinds of the same layout.
  const int32_t kind = GetParam();
  ChangeParams([](ViewParams& params) {
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = kFixedOne;
  });
  const std::unique_ptr<MemoryBitmap> reference = Reference(kind);
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->Target().width, 300);
  ExpectSurfaceMatches(*reference);
  host_.WritePng(Window(),
                 ScreenPath("content_slot_top_" + std::to_string(GetParam()) + ".png"));
  // RGB565's dither goes by the surface's own position, which a scroll moves.
  if (GetParam() == kBitmapRgb565) return;

  // Scrolled down and right inside the page: the new visible part matches too.
  ChangeParams([](ViewParams& params) { PlaceAtCellOffset(params, 40, 120); });
  ExpectSurfaceMatches(*reference);
  host_.WritePng(Window(), ScreenPath("content_slot_scrolled.png"));
  EXPECT_EQ(view_->swallowed_errors, 0);
}

// A page of two paragraphs and a picture, for the reflow modes, with `page_extra` in its
// dictionary.
std::string TextPage(const std::string& page_extra = "") {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> " + page_extra + " >>");
  writer.AddStream(4, "<< >>",
                   "BT /F1 12 Tf 14 TL 20 360 Td (The reflow view lays this text) Tj T* "
                   "(out again in a column as wide) Tj T* (as the window.) Tj ET "
                   "q 120 0 0 60 20 250 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID "
                   "ff000000ff000000ffffff00> EI Q "
                   "BT /F1 12 Tf 14 TL 20 220 Td (A second paragraph follows) Tj T* "
                   "(the picture.) Tj ET");
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// In a reflow mode the slot shows the page reflowed, pixel for pixel as the reflowed page is
// drawn for a picture at the same scale.
TEST_P(ContentPageSlotRendererTest, AReflowedSlotIsTheReflowedPagePicture) {
  Session().reflow_from_document = true;
  OpenDocument(TextPage());
  MakeViewWith(renderer_, nullptr);
  ASSERT_NE(State().reflowed_pages, nullptr);
  ShowReflowedAt100();
  const PageSlot& slot = State().Layout().SlotOfPage(0);
  ASSERT_TRUE(slot.placement.has_value());
  ASSERT_GT(slot.height, 0);
  std::unique_ptr<MemoryBitmap> reference;
  std::optional<ErrorRecord> error;
  OnWorker([&](EngineContext& ctx) { error = TryRun(ctx, [&] {
    const ReflowedPageHandle page = State().reflowed_pages->GetReflowLayout(*slot.placement);
    ASSERT_FALSE(page->whole_page);
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    GroupPainter* painter =
        CreateSrgbPagePainter(ctx, document_->Caches(), {0, 0, slot.width, slot.height});
    const PageContentHandle content =
        LookupPageCacheByIndex(document_->Caches(), *document_->Pdf(), 0);
    SilentNotifier notifier;
    DrawReflowedPageContent(ctx, *painter, slot.matrix, content->List(), document_->Caches(),
                            notifier, *page);
    reference = std::make_unique<MemoryBitmap>(GetParam(), slot.width, slot.height);
    CopyPagePixels(ctx, *painter, {0, 0, slot.width, slot.height}, reference->Target(), {});
  }); });
  ASSERT_FALSE(error.has_value()) << error->code;
  ExpectSurfaceMatches(*reference);
  host_.WritePng(Window(), ScreenPath("reflowed_slot_" + std::to_string(GetParam()) + ".png"));
  EXPECT_EQ(view_->swallowed_errors, 0);
}

// The link over "second paragraph" is bordered red in the reflow view, around the box its
// text took in the column: the slot with the link differs from the slot without it in red
// pixels only, and only around that box.
TEST_P(ContentPageSlotRendererTest, AReflowedSlotBordersItsLinksWhereTheirTextWent) {
  if (GetParam() == kBitmapRgb565) GTEST_SKIP() << "the dither shifts the border's colour";
  const std::string link =
      "/Annots [<< /Type /Annot /Subtype /Link /Rect [64 216 170 232] /C [1 0 0] "
      "/Border [0 0 2] /Dest [3 0 R /Fit] >>]";
  const int32_t bytes = GetParam() == kBitmapRgb24 ? 3 : 4;
  std::vector<uint8_t> unlinked;
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "with the link" : "without it");
    Session().reflow_from_document = true;
    OpenDocument(TextPage(linked ? link : ""));
    MakeViewWith(renderer_, nullptr);
    ShowReflowedAt100();
    const PageSlot& slot = State().Layout().SlotOfPage(0);
    ASSERT_TRUE(slot.placement.has_value());
    PageViewHandle cell = State().grid.Lookup(0);
    ASSERT_TRUE(cell && cell->HasSurface());
    EXPECT_EQ(view_->swallowed_errors, 0);
    const BitmapPixels& pixels = *cell->surface.Get()->Bitmap().Pixels();
    const size_t size = static_cast<size_t>(pixels.stride) * static_cast<size_t>(pixels.height);
    if (!linked) {
      unlinked.assign(pixels.rows, pixels.rows + size);
      // Page views belong to their view: no handle is held past it.
      cell.Release();
      CloseViewer();
      continue;
    }
    ASSERT_EQ(unlinked.size(), size);
    // The link's boxes in the column, as slot pixels, with the border's width around.
    std::vector<IntRect> boxes;
    OnWorker([&](EngineContext& ctx) {
      const ReflowedPageHandle page = State().reflowed_pages->GetReflowLayout(*slot.placement);
      for (const FixedRect& box : page->LinkBoxes(ctx, 0)) {
        const FixedRect around = TransformRectBounds(box, slot.matrix);
        boxes.push_back({(around.x0 >> 16) - 2, (around.y0 >> 16) - 2, (around.x1 >> 16) + 3,
                         (around.y1 >> 16) + 3});
      }
    });
    ASSERT_FALSE(boxes.empty());
    int changed = 0;
    int stray = 0;
    for (int32_t y = 0; y < pixels.height; ++y) {
      for (int32_t x = 0; x < pixels.width; ++x) {
        const size_t at = static_cast<size_t>(y) * pixels.stride + static_cast<size_t>(x * bytes);
        const uint8_t* p = pixels.rows + at;
        if (std::equal(p, p + 3, unlinked.data() + at)) continue;
        ++changed;
        const int32_t sx = x + cell->surface_origin_x;
        const int32_t sy = y + cell->surface_origin_y;
        const bool around = std::any_of(boxes.begin(), boxes.end(), [&](const IntRect& b) {
          return sx >= b.x0 && sx < b.x1 && sy >= b.y0 && sy < b.y1;
        });
        // Blue and green go down, red stays: the border is red over whatever was there.
        const bool reddened = p[0] <= unlinked[at] && p[1] <= unlinked[at + 1] &&
                              p[2] + 8 >= unlinked[at + 2];
        if (!around || !reddened) ++stray;
      }
    }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(stray, 0);
    host_.WritePng(Window(),
                   ScreenPath("reflowed_slot_link_" + std::to_string(GetParam()) + ".png"));
    cell.Release();
    CloseViewer();
  }
}

// The paint entry repaints the document window as the view's own repaints left it, over the
// desk grey where no view is.
TEST_P(ContentPageSlotRendererTest, PaintEntryShowsTheViewOverTheDesk) {
  Open(MixedPage());
  Settle();
  MemoryBitmap& screen = host_.Window(Window())->Framebuffer();
  const BitmapPixels& pixels = *screen.Pixels();
  const size_t size = static_cast<size_t>(pixels.stride) * static_cast<size_t>(pixels.height);
  const std::vector<uint8_t> shown(pixels.rows, pixels.rows + size);
  const RgbColor black{0, 0, 0};
  const IntRect all{0, 0, pixels.width, pixels.height};

  // No view: the desk alone, grey 128 in the window's pixel layout.
  screen.FillRect(all, {128, 128, 128});
  const std::vector<uint8_t> desk(pixels.rows, pixels.rows + size);
  screen.FillRect(all, black);
  ViewerPaint(Context(), Window());
  EXPECT_TRUE(std::equal(desk.begin(), desk.end(), pixels.rows));

  Session().document_view.Reset(&Engine(), view_.get(), nullptr);
  screen.FillRect(all, black);
  ViewerPaint(Context(), Window());
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pixels.rows));
  Session().document_view.Reset();
}

// Annotations that cannot be read end their pass with an error: the content drawn before
// them is still copied and shown, and the render does not count as complete.
TEST_P(ContentPageSlotRendererTest, AFailingAnnotationPassLeavesTheContentShown) {
  Open(MixedPage("0 0 300 400", 0, "/Annots 7"));
  ChangeParams([](ViewParams& params) {
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = kFixedOne;
  });
  const std::unique_ptr<MemoryBitmap> reference = Reference(GetParam());
  ASSERT_TRUE(reference);
  ExpectSurfaceMatches(*reference);
  EXPECT_EQ(State().grid.Lookup(0)->last_complete_count, PageView::kNeverCompleted);
}

// Boxes that are no whole number of pixels, at every rotation and at a zoom that is no whole
// number either: the slot and the picture put each edge's part-covered pixels alike only
// when both place the page through one matrix.
TEST_P(ContentPageSlotRendererTest, FractionalTurnedPagesAreThePictureAtAnyZoom) {
  if (GetParam() == kBitmapRgb565) GTEST_SKIP() << "the dither goes by the surface's position";
  struct Case {
    int rotate;
    Fixed scale;
    double dpi_factor;
  };
  const Case cases[] = {{0, kFixedOne, 1.0},    {90, kFixedOne, 1.0},  {180, 89784, 1.37},
                        {270, 89784, 1.37},     {90, 89784, 1.37},     {0, 89784, 1.37}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rotate " << c.rotate << " scale " << c.dpi_factor);
    Open(MixedPage("0.3 0.45 150.6 190.35", c.rotate));
    ChangeParams([&](ViewParams& params) {
      params.zoom_mode = kZoomExplicit;
      params.explicit_scale = c.scale;
    });
    const std::unique_ptr<MemoryBitmap> reference = Reference(GetParam(), c.dpi_factor);
    ASSERT_TRUE(reference);
    ExpectSurfaceMatches(*reference);
    CloseViewer();
  }
}

// One 300 x 400 page of `content`.
std::string StrokedPage(const std::string& content) {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// One page of many short strokes: long enough to be copied several times while it draws.
std::string ManyPaths(int paths) {
  std::string content = "0.2 0.3 0.7 RG ";
  for (int i = 0; i < paths; ++i) {
    const int x = (i * 37) % 290;
    const int y = (i * 53) % 390;
    content += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 9) + " " +
               std::to_string(y + 7) + " l S ";
  }
  return StrokedPage(content);
}

// The page's recording, as the document's page-content cache holds it.
struct CachedRecordState {
  const CachedContent* record = nullptr;
  uint64_t chunks = 0;
  bool complete = false;
  size_t entries = 0;
};

// The program's renderer on the scripted host in 32 bits, for what needs no pixel layouts.
class ContentPageSlotRendererPlainTest : public DocumentViewFixture {
 protected:
  void SetUp() override { StartViewer(); }
  void TearDown() override { CloseViewer(); }
  CachedRecordState Recorded();
  // A page of `paths` strokes, shown at 100 %: its recording after that first render.
  CachedRecordState ShowManyPathsAtFullScale(int paths) {
    OpenDocument(ManyPaths(paths));
    MakeViewWith(renderer_, nullptr);
    ChangeParams([](ViewParams& params) {
      params.zoom_mode = kZoomExplicit;
      params.explicit_scale = kFixedOne;
    });
    return Recorded();
  }

  ContentPageSlotRenderer renderer_{host_};
};

CachedRecordState ContentPageSlotRendererPlainTest::Recorded() {
  CachedRecordState state;
  OnWorker([&](EngineContext&) {
    const PageContentHandle content =
        LookupPageCacheByIndex(document_->Caches(), *document_->Pdf(), 0);
    state.record = content.Get();
    state.chunks = content->List().ChunksRecorded();
    state.complete = content->List().IsComplete();
  });
  state.entries = document_->Caches().page_contents.Count();
  return state;
}

// A page whose content cannot be opened (Contents is a number) still shows its white page,
// drawn and copied as any page's is.
TEST_F(ContentPageSlotRendererPlainTest, APageWhoseContentCannotBeOpenedShowsWhite) {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 7 >>");
  writer.SetTrailer("/Root 1 0 R");
  OpenDocument(writer.Finish());
  MakeViewWith(renderer_, nullptr);
  ChangeParams([](ViewParams& params) {
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = kFixedOne;
  });
  const PageViewHandle cell = State().grid.Lookup(0);
  ASSERT_TRUE(cell && cell->HasSurface());
  EXPECT_EQ(cell->State(), kPageViewDone);
  EXPECT_GT(cell->last_blit_count, 0);
  const BitmapPixels& pixels = *cell->surface.Get()->Bitmap().Pixels();
  for (int32_t y = 0; y < pixels.height; y += 7) {
    for (int32_t x = 0; x < pixels.width; x += 7) {
      const uint8_t* p = pixels.rows + static_cast<ptrdiff_t>(y) * pixels.stride + x * 4;
      ASSERT_TRUE(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) << x << " " << y;
    }
  }
}

// A grid of 10 x 10 forms over the page, each of 40 strokes: a render skips the forms
// outside the part it draws, and so runs fewer operators the less of the page it shows.
std::string GridOfForms() {
  std::string form = "0.6 0.1 0.3 RG ";
  for (int i = 0; i < 40; ++i) {
    form += std::to_string(i % 30) + " 0 m " + std::to_string(30 - i % 30) + " 40 l S ";
  }
  std::string content;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      content += "q 1 0 0 1 " + std::to_string(column * 30) + " " + std::to_string(row * 40) +
                 " cm /F Do Q ";
    }
  }
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R "
                      "/Resources << /XObject << /F 5 0 R >> >> >>");
  writer.AddStream(4, "<< >>", content);
  writer.AddStream(5, "<< /Type /XObject /Subtype /Form /BBox [0 0 30 40] >>", form);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// The surface of page 0 as bytes, with its place in the slot.
struct SurfaceBytes {
  int32_t x = 0;
  int32_t y = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const SurfaceBytes&) const = default;
};

// The bytes of a page view's surface.
std::vector<uint8_t> SurfacePixels(const PageView& view) {
  const ViewSurface& surface = *view.surface.Get();
  const BitmapPixels& pixels = *surface.Bitmap().Pixels();
  return {pixels.rows, pixels.rows + static_cast<ptrdiff_t>(pixels.stride) * surface.Height()};
}

SurfaceBytes SurfaceOfFirstPage(ViewState& state) {
  const PageViewHandle view = state.grid.Lookup(0);
  if (!view || !view->HasSurface()) return {};
  return {view->surface_origin_x, view->surface_origin_y, SurfacePixels(*view)};
}

// The whole page drawn at 50 %, then zoomed to 400 %: the stretched preview counts every
// form's operators, more than the new render runs, as it skips the forms outside the window.
// Its end still replaces all of the preview: the page shows what a render at 400 % shows
// where no preview was.
TEST_F(ContentPageSlotRendererPlainTest, ARenderThatSkipsFormsOutsideTheWindowEndsOverThePreview) {
  OpenDocument(GridOfForms());
  MakeViewWith(renderer_, nullptr);
  ChangeParams([](ViewParams& params) {
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = kFixedOne / 2;
  });
  const int32_t whole_page = State().grid.Lookup(0)->last_complete_count;
  ChangeParams([](ViewParams& params) { params.explicit_scale = 4 * kFixedOne; });
  EXPECT_EQ(State().grid.Lookup(0)->State(), kPageViewDone);
  EXPECT_LT(State().grid.Lookup(0)->last_complete_count, whole_page / 2);
  const SurfaceBytes zoomed = SurfaceOfFirstPage(State());
  const ViewParams params = State().view.params;
  CloseViewer();
  OpenDocument(GridOfForms());
  MakeViewWith(renderer_, nullptr);
  ChangeParams([&](ViewParams& fresh) { fresh = params; });
  const SurfaceBytes fresh = SurfaceOfFirstPage(State());
  ASSERT_FALSE(fresh.bytes.empty());
  EXPECT_TRUE(zoomed == fresh);
}

// A page is recorded by its first render and every later render replays that recording: a
// scroll and a zoom after it find the same record in the document's cache, which recorded no
// chunk more.
TEST_F(ContentPageSlotRendererPlainTest, ScrollingAndZoomingReplayTheOneRecording) {
  const CachedRecordState first = ShowManyPathsAtFullScale(3'000);
  ASSERT_NE(first.record, nullptr);
  EXPECT_TRUE(first.complete);
  EXPECT_EQ(first.entries, 1u);
  const int32_t scrolls[][2] = {{0, 60}, {20, 140}, {0, 0}};
  for (const auto& to : scrolls) {
    ChangeParams([&](ViewParams& params) { PlaceAtCellOffset(params, to[0], to[1]); });
  }
  ChangeParams([](ViewParams& params) { params.explicit_scale = kFixedOne * 3 / 2; });
  const CachedRecordState later = Recorded();
  EXPECT_EQ(later.record, first.record);
  EXPECT_EQ(later.chunks, first.chunks);
  EXPECT_EQ(later.entries, 1u);
  EXPECT_GT(State().grid.Lookup(0)->last_complete_count, 3'000);
  EXPECT_EQ(view_->swallowed_errors, 0);
}

// A clock that moves a millisecond at every reading: the copies of a long page come first
// after 100 ms or more, then 500 ms or more apart, and last at its end; while a command is
// being posted, no copy is shown.
class SlotCopyTimingTest : public PagePictureFixture {
 protected:
  void SetUp() override {
    engine_clock_ = &stepping_;
    StartViewer();
    host_.on_enter = [&](const std::string& line) {
      const PageViewHandle view = view_ ? State().grid.Lookup(0) : PageViewHandle();
      if (line.rfind("AcquireDrawingTarget", 0) == 0 && line.back() == '0' && view &&
          IsRenderingState(view->State())) {
        shown_at_.push_back(clock_.Now());
        // The window as the first partial copy left it.
        if (shown_at_.size() == 2) host_.WritePng(Window(), ScreenPath("slot_partial_copy.png"));
        if (on_shown_) on_shown_(*view);
      }
    };
  }
  void TearDown() override {
    host_.on_enter = nullptr;
    CloseViewer();
  }

  SteppingClock stepping_{clock_, kMillisecond};
  std::vector<uint64_t> shown_at_;
  // Called with the page view whenever a copy of its render is shown.
  std::function<void(const PageView&)> on_shown_;
  ContentPageSlotRenderer renderer_{host_};
  static constexpr uint64_t kMillisecond = 1'000'000;
};

TEST_F(SlotCopyTimingTest, ALongPageIsCopiedAfter100MsThenEvery500MsAndAtItsEnd) {
  OpenDocument(ManyPaths(20'000));
  const uint64_t start = clock_.Now();
  MakeViewWith(renderer_, nullptr);
  Settle();
  const PageView& view = *State().grid.Lookup(0);
  ASSERT_GE(shown_at_.size(), 3u);
  EXPECT_GE(shown_at_[0] - start, 100 * kMillisecond);
  for (size_t i = 1; i + 1 < shown_at_.size(); ++i) {
    EXPECT_GE(shown_at_[i] - shown_at_[i - 1], 500 * kMillisecond) << i;
  }
  // The last copy is the end's: the whole page, counted as complete.
  EXPECT_EQ(view.last_blit_count, view.last_complete_count);
  EXPECT_GT(view.last_complete_count, 20'000);
}

TEST_F(SlotCopyTimingTest, NoCopyIsShownWhileACommandIsBeingPosted) {
  OpenDocument(ManyPaths(20'000));
  MakeViewWith(renderer_, nullptr);
  State().posting_count = 1;
  Settle();
  EXPECT_TRUE(shown_at_.empty());
  // The render still ended with its pixels in the surface.
  const PageView& view = *State().grid.Lookup(0);
  EXPECT_TRUE(view.HasSurface());
  EXPECT_EQ(view.last_blit_count, view.last_complete_count);
  EXPECT_FALSE(RectIsEmpty(State().dirty_rect));
  State().posting_count = 0;
}

// The document goes while its page is half drawn (the user opened another one): the render
// job is cancelled at its next step, and the recording it held and the painter go with it.
TEST_F(SlotCopyTimingTest, ADocumentClosedWhileItsPageRendersEndsCleanly) {
  OpenDocument(ManyPaths(20'000));
  MakeViewWith(renderer_, nullptr);
  host_.FireTimersUntil([&] { return !shown_at_.empty(); });
  {
    // Page views belong to their view: no handle is held past it.
    const PageViewHandle view = State().grid.Lookup(0);
    ASSERT_TRUE(view && IsRenderingState(view->State()));
    EXPECT_NE(view->last_blit_count, view->last_complete_count);
  }
  CloseViewer();
  ASSERT_EQ(document_.get(), nullptr);
  // Nothing is left to run for the view that went.
  host_.FireTimersUntil([&] { return Engine().Scheduler().OnlyMainTaskRunnable(); });
}

// The window is resized while a reflowed page draws: the render is overtaken, starts over in
// the new column and ends there.
TEST_F(SlotCopyTimingTest, AResizeDuringAReflowedRenderStartsItOverInTheNewColumn) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "(Line " + std::to_string(i) + " of words that reflow) Tj T* ";
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 3000] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> >>");
  writer.AddStream(4, "<< >>", "BT /F1 9 Tf 10 TL 20 2980 Td " + text + "ET");
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.SetTrailer("/Root 1 0 R");
  Session().reflow_from_document = true;
  OpenDocument(writer.Finish());
  bool resized = false;
  host_.on_enter = [&](const std::string& line) {
    if (resized || line.rfind("AcquireDrawingTarget", 0) != 0 || !view_) return;
    resized = true;
    view_->ResizeWindow(180, 260);
  };
  MakeViewWith(renderer_, nullptr);
  ChangeParams([](ViewParams& params) {
    params.layout_mode = kLayoutReflowContinuous;
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = kFixedOne;
  });
  host_.on_enter = nullptr;
  EXPECT_TRUE(resized);
  EXPECT_EQ(State().view.params.window_width, 180);
  const PageViewHandle view = State().grid.Lookup(0);
  ASSERT_TRUE(view && view->surface_key);
  EXPECT_EQ(view->State(), kPageViewDone);
  EXPECT_EQ(view->last_blit_count, view->last_complete_count);
  EXPECT_EQ(view_->swallowed_errors, 0);
}

// One page of `paths` strokes of `segments` short segments each, zig-zagging across it.
std::string LongPaths(int paths, int segments) {
  std::string content = "0.7 0.2 0.1 RG ";
  content.reserve(static_cast<size_t>(paths) * static_cast<size_t>(segments) * 10);
  for (int i = 0; i < paths; ++i) {
    const int y = 5 + (i * 7) % 390;
    content += "5 " + std::to_string(y) + " m ";
    for (int j = 1; j <= segments; ++j) {
      content += std::to_string(5 + j * 7 % 290) + " " + std::to_string(y + (j & 1) * 3) + " l ";
    }
    content += "S ";
  }
  return StrokedPage(content);
}

// Pixels of page 0's surface that are not white, every other row and column (32 bits).
int DrawnPixels(ViewState& state) {
  const BitmapPixels& pixels = *state.grid.Lookup(0)->surface.Get()->Bitmap().Pixels();
  int count = 0;
  for (int32_t y = 0; y < pixels.height; y += 2)
    for (int32_t x = 0; x < pixels.width; x += 2)
      if (pixels.rows[static_cast<ptrdiff_t>(y) * pixels.stride + x * 4] != 0xFF) ++count;
  return count;
}

// A page of 20 MB of paths under the handheld's 10 MB budget renders, scrolls and renders
// again, each time ending with its pixels shown.
TEST_F(SlotCopyTimingTest, TwentyMegabytesOfPathsUnderTheHandheldBudgetEndCleanly) {
  ASSERT_LE(host_.memory_budget, 10'485'760u);
  OpenDocument(LongPaths(50'000, 40));
  ASSERT_GT(bytes_.size(), 19'000'000u);
  MakeViewWith(renderer_, nullptr);
  for (const int32_t scroll : {0, 120}) {
    SCOPED_TRACE(scroll);
    ChangeParams([&](ViewParams& params) {
      params.zoom_mode = kZoomExplicit;
      params.explicit_scale = kFixedOne;
      PlaceAtCellOffset(params, 0, scroll);
    });
    const PageViewHandle cell = State().grid.Lookup(0);
    ASSERT_TRUE(cell && cell->HasSurface());
    EXPECT_EQ(cell->State(), kPageViewDone);
    EXPECT_GT(DrawnPixels(State()), 100);
  }
}

// Counts the renders the jobs ask for.
class CountingRenderer final : public PageSlotRenderer {
 public:
  explicit CountingRenderer(PageSlotRenderer& inner) : inner_(inner) {}
  bool RenderPageSlot(PageView& view) override {
    ++calls;
    return inner_.RenderPageSlot(view);
  }
  int calls = 0;

 private:
  PageSlotRenderer& inner_;
};

// The page is zoomed while its first render has drawn it up to some count L: the old pixels,
// stretched, are a preview drawn that far. The new render's copies below L leave it as it
// is (no white page with a few strokes flashes over it); its copies from L on draw over it,
// and its end leaves the page exactly as drawn whole at the new zoom.
TEST_F(SlotCopyTimingTest, AZoomsPreviewStaysUntilTheNewRenderHasDrawnAsFar) {
  OpenDocument(ManyPaths(20'000));
  // The render is overtaken once, by the zoom.
  CountingRenderer counting(renderer_);
  const Fixed zoomed = 2 * kFixedOne;
  int first_copies = 0;
  int32_t preview_level = 0;
  // The count and the surface's pixels at each copy of the new render shown while it draws.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> shown;
  on_shown_ = [&](const PageView& view) {
    if (!view.HasSurface() || !view.surface_key) return;
    if (view.surface_key->scale != zoomed) {
      // A copy of the first render well into the page: the view zooms.
      if (++first_copies != 20) return;
      preview_level = view.last_blit_count;
      ViewLayout& layout = State().view;
      layout.params.zoom_mode = kZoomExplicit;
      layout.params.explicit_scale = zoomed;
      layout.layout_dirty = true;
      layout.params_changed = true;
      State().UpdateLayout(false);
      return;
    }
    if (view.last_complete_count == view.last_blit_count) return;
    shown.emplace_back(view.last_blit_count, SurfacePixels(view));
  };
  MakeViewWith(counting, nullptr);
  Settle();
  on_shown_ = nullptr;
  ASSERT_EQ(counting.calls, 2);
  const PageView& view = *State().grid.Lookup(0);
  ASSERT_GT(preview_level, 0);
  ASSERT_LT(preview_level, view.last_complete_count);
  // Copies below L and from L on while the page draws, the cadence's as this page's size
  // gives them.
  const auto from_level = std::find_if(shown.begin(), shown.end(), [&](const auto& copy) {
    return copy.first >= preview_level;
  });
  ASSERT_GE(from_level - shown.begin(), 2) << "copies below " << preview_level;
  ASSERT_NE(from_level, shown.end()) << "no partial copy from " << preview_level;
  for (auto copy = shown.begin() + 1; copy != from_level; ++copy) {
    EXPECT_TRUE(copy->second == shown.front().second)
        << "the copy at " << copy->first << " changed the preview drawn to " << preview_level;
  }
  EXPECT_TRUE(from_level->second != shown.front().second)
      << "the copy at " << from_level->first << " left the preview drawn to " << preview_level;
  const std::unique_ptr<MemoryBitmap> reference = Reference(host_.bitmap_format, 2.0);
  ASSERT_TRUE(reference);
  ExpectSurfaceMatches(*reference);
}

// Each time the render first shows its pixels, the view zooms: the copy finds its key gone
// and the render starts over at the new zoom, three times, then ends at the last zoom.
TEST_F(SlotCopyTimingTest, ARenderOvertakenThreeTimesRunsFourTimes) {
  OpenDocument(ManyPaths(20'000));
  CountingRenderer counting(renderer_);
  int zooms = 0;
  host_.on_enter = [&](const std::string& line) {
    if (line.rfind("AcquireDrawingTarget", 0) != 0 || line.back() != '0' || zooms == 3) return;
    ++zooms;
    ViewLayout& layout = State().view;
    layout.params.zoom_mode = kZoomExplicit;
    layout.params.explicit_scale = kFixedOne + zooms * (kFixedOne / 8);
    layout.layout_dirty = true;
    layout.params_changed = true;
    State().UpdateLayout(false);
  };
  MakeViewWith(counting, nullptr);
  Settle();
  host_.on_enter = nullptr;
  EXPECT_EQ(zooms, 3);
  EXPECT_EQ(counting.calls, 4);
  const PageView& view = *State().grid.Lookup(0);
  ASSERT_TRUE(view.surface_key.has_value());
  EXPECT_EQ(view.surface_key->scale, kFixedOne + 3 * (kFixedOne / 8));
  EXPECT_EQ(view.last_blit_count, view.last_complete_count);
}

// A render whose painter does not fit beside the page's recording lets go of the recording and
// makes the painter again: the purge takes the recording, the drawing records the page anew
// as far as the memory left allows, and the page shows what that drew; the document stays
// open and renders again once memory is back.
TEST_F(ContentPageSlotRendererPlainTest, APainterThatDoesNotFitBesideTheRecordingIsMadeAgain) {
  const CachedRecordState first = ShowManyPathsAtFullScale(150'000);
  ASSERT_TRUE(first.complete);
  MemoryAccountant& accountant = Engine().Accountant();
  const MemoryLimits saved = accountant.Limits();
  // What the recording and a painter of the slot's area take.
  uint64_t recording = 0;
  uint64_t painter = 0;
  const IntRect area = State().grid.Lookup(0)->render_area;
  OnWorker([&](EngineContext& ctx) {
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    const uint64_t before = accountant.BytesInUse();
    CreateSrgbPagePainter(ctx, document_->Caches(), area);
    painter = accountant.BytesInUse() - before;
  });
  OnWorker([&](EngineContext&) {
    const PageContentHandle content =
        LookupPageCacheByIndex(document_->Caches(), *document_->Pdf(), 0);
    recording = MeasureCachedContent(content->List());
    // The blocks kept for reuse go, so that the next painter asks for its memory; the
    // recording, held here, stays cached.
    accountant.PurgeForRequest(painter, false);
  });
  ASSERT_GT(recording, 4 * painter) << "the recording must be the larger share";
  // Room for half a painter beside what is held now: the painter fits only once the recording
  // is let go and purged, and the drawing then records the page as far as the rest allows.
  MemoryLimits tight = saved;
  tight.hard_limit = accountant.BytesInUse() + painter / 2;
  tight.cache_budget = tight.hard_limit;
  accountant.SetLimits(tight);
  // A new zoom draws the whole window's part of the page again.
  ChangeParams([](ViewParams& params) { params.explicit_scale = kFixedOne * 5 / 4; });
  const PageViewHandle cell = State().grid.Lookup(0);
  ASSERT_TRUE(cell && cell->HasSurface());
  EXPECT_EQ(cell->State(), kPageViewDone);
  EXPECT_GT(cell->last_blit_count, 0);
  EXPECT_GT(DrawnPixels(State()), 100);
  // Without the retry the render ends before its first copy and the full recording stays.
  const CachedRecordState squeezed = Recorded();
  EXPECT_GT(squeezed.chunks, 0u);
  EXPECT_LT(squeezed.chunks, first.chunks);
  ASSERT_NE(document_->Pdf(), nullptr);
  // With memory back, the next render draws the page whole.
  accountant.SetLimits(saved);
  ChangeParams([](ViewParams& params) { params.explicit_scale = kFixedOne; });
  EXPECT_EQ(State().grid.Lookup(0)->State(), kPageViewDone);
  EXPECT_TRUE(Recorded().complete);
}

INSTANTIATE_TEST_SUITE_P(PixelLayouts, ContentPageSlotRendererTest,
                         ::testing::Values(kBitmapRgb565, kBitmapRgb24, kBitmapRgb32));

}  // namespace
}  // namespace scryva::testing
