// A page of patch-mesh shadings in CMYK under clips, inside transparency groups drawn with a
// constant alpha, zoomed to 1000 % in the running program on a desktop-sized window and on a
// Pocket PC. Whether Zoom In's key took it there step by step or the Zoom dialog at once, the
// page ends on one screen, the same again after scrolling a line away and back, and every
// pixel it shows is the page's pixel in the picture drawn whole at the view's resolution, as
// `scryva-tool render` draws it: none is left from the stretched preview of a smaller zoom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_host_window.h"
#include "content/display_list/display_list.h"
#include "content/render/render_notifier.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "pdf/objects/content_scope.h"
#include "raster/memory_bitmap.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/navigation_dialogs.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/layout/render_key.h"
#include "viewer/paint/page_drawing.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;

// The mesh's coordinates and colour components are bytes over the page (120 x 160 points).
char MeshByte(double v, double range) {
  const double scaled = std::clamp(v / range * 255 + 0.5, 0.0, 255.0);
  return static_cast<char>(static_cast<unsigned char>(scaled));
}

std::string MeshPoint(double x, double y) { return {MeshByte(x, 120), MeshByte(y, 160)}; }

// One patch over the box {x0, y0, x1, y1}, its edges bulging out, in four CMYK corner colours:
// a tensor-product patch (16 points) or a Coons patch (its 12 boundary points).
std::string Patch(bool tensor, double x0, double y0, double x1, double y1, int tint) {
  const auto at = [&](int i, int j) {
    const double bulge = (x1 - x0) / 6;
    double x = x0 + (x1 - x0) * i / 3;
    double y = y0 + (y1 - y0) * j / 3;
    const bool inner_i = i == 1 || i == 2;
    const bool inner_j = j == 1 || j == 2;
    if ((i == 0 || i == 3) && inner_j) x += i == 0 ? -bulge : bulge;
    if ((j == 0 || j == 3) && inner_i) y += j == 0 ? -bulge : bulge;
    return MeshPoint(x, y);
  };
  std::string data(1, '\0');
  const int boundary[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                               {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
  for (const auto& p : boundary) data += at(p[0], p[1]);
  if (tensor) {
    const int inner[4][2] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
    for (const auto& p : inner) data += at(p[0], p[1]);
  }
  const unsigned char colours[4][4] = {{static_cast<unsigned char>(40 * tint), 30, 220, 0},
                                       {230, static_cast<unsigned char>(60 * tint), 20, 10},
                                       {20, 200, static_cast<unsigned char>(50 * tint), 0},
                                       {120, 20, 80, 60}};
  for (const auto& c : colours) data.append(reinterpret_cast<const char*>(c), 4);
  return data;
}

// Four shaded ellipses, one in each quarter of the page, each a form with a transparency
// group in CMYK, drawn with its own constant alpha, its mesh clipped to the ellipse. At
// 1000 % the window shows only part of one: the forms outside it are not run at all.
std::string ShadedEllipsesPdf() {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string forms;
  std::string content;
  for (int k = 0; k < 4; ++k) {
    const double cx = k % 2 == 0 ? 32 : 88;
    const double cy = k < 2 ? 42 : 118;
    const double rx = 26;
    const double ry = 34;
    const int shading = 5 + 2 * k;
    const bool tensor = k % 2 == 0;
    writer.AddStream(shading,
                     std::string("<< /ShadingType ") + (tensor ? "7" : "6") +
                         " /ColorSpace /DeviceCMYK /BitsPerCoordinate 8 /BitsPerComponent 8 "
                         "/BitsPerFlag 8 /Decode [0 120 0 160 0 1 0 1 0 1 0 1] >>",
                     Patch(tensor, cx - rx, cy - ry, cx + rx, cy + ry, k + 1), true);
    const double kx = rx * 0.5523;
    const double ky = ry * 0.5523;
    char clip[512];
    std::snprintf(clip, sizeof clip,
                  "%.2f %.2f m %.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f %.2f c "
                  "%.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f %.2f c h W n ",
                  cx + rx, cy, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry, cx - kx, cy + ry,
                  cx - rx, cy + ky, cx - rx, cy, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry,
                  cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    writer.AddStream(shading + 1,
                     "<< /Type /XObject /Subtype /Form /BBox [0 0 120 160] "
                     "/Group << /S /Transparency /CS /DeviceCMYK >> "
                     "/Resources << /Shading << /Sh " + std::to_string(shading) + " 0 R >> "
                     "/ExtGState << /A << /ca " + (k % 2 == 0 ? "0.85" : "0.6") + " >> >> >> >>",
                     "q /A gs " + std::string(clip) + "/Sh sh Q");
    forms += "/F" + std::to_string(k) + " " + std::to_string(shading + 1) + " 0 R ";
    content += "/F" + std::to_string(k) + " Do ";
  }
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 160] /Contents 4 0 R "
                      "/Resources << /XObject << " + forms + ">> >> >>");
  writer.AddStream(4, "<< >>", content);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// What one way to 1000 % showed: the zoom reached, the screen, and how many of the page's
// pixels on it differ from the picture (-1 when the page was not drawn at the view's zoom).
struct Zoomed {
  int32_t percent = 0;
  std::vector<ui::ColorRef> screen;
  int64_t shown = 0;
  int64_t differing = -1;
};

class PictureNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

// The part `area` (the page's pixels) of the picture of the page at the view's scale, drawn
// as the render command draws the whole page (on the main task, where the step runs); its
// pixel (0, 0) is the area's top-left. Null when it cannot be drawn; `size` is the whole
// picture's.
std::unique_ptr<MemoryBitmap> PagePicture(ViewerSession& session, ViewerDocument& document,
                                          double pixels_per_point, const IntRect& area,
                                          IntRect& size) {
  std::unique_ptr<MemoryBitmap> bitmap;
  RunApplicationEntry(session.ctx, [&] {
    EngineContext& ctx = session.Engine();
    const PdfObject page = GetPageByIndex(*document.Pdf(), 0);
    FixedRect box;
    int32_t rotation = 0;
    ReadPageBoxes(ctx, page, box, rotation);
    const PagePixelFrame frame = MeasurePage(box, rotation, pixels_per_point, PageUserUnit(page));
    size = {0, 0, frame.width, frame.height};
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    // Only the part compared is painted: the whole picture at 1000 % would not fit the
    // handheld's memory budget.
    GroupPainter* painter = CreateSrgbPagePainter(ctx, document.Caches(), area);
    const ContentScopeHandle scope = MakeCounted<PageContentScope>(ctx, page);
    DisplayList list(ctx, scope);
    PictureNotifier notifier;
    DrawPageContent(ctx, *painter, frame.matrix, list, document.Caches(), notifier);
    auto drawn = std::make_unique<MemoryBitmap>(kBitmapRgb32, area.x1 - area.x0,
                                                area.y1 - area.y0);
    CopyPagePixels(ctx, *painter, area, drawn->Target(), {-area.x0, -area.y0});
    bitmap = std::move(drawn);
  });
  return bitmap;
}

// Compares the page's pixels on the screen with the picture: the page view's surface is where
// the window shows it, pixel for pixel when drawn at the current zoom.
void ComparePage(ShellState& state, Zoomed& out) {
  ViewerSession& session = state.context->Session();
  auto* view = dynamic_cast<RenderedDocumentView*>(session.document_view.Get());
  ASSERT_NE(view, nullptr);
  ViewState& view_state = view->State();
  const PageLayout& layout = view_state.Layout();
  PageViewHandle cell = view_state.grid.Lookup(0);
  ASSERT_TRUE(cell);
  const std::optional<RenderKey> key = ComputeRenderKey(layout, 0);
  ASSERT_TRUE(key.has_value());
  if (!cell->HasSurface() || !cell->surface_key || !RenderKeyEqual(*cell->surface_key, *key)) {
    return;
  }
  // A zoom of 100 % shows a point as a pixel.
  const double pixels_per_point = out.percent / 100.0;
  const IntRect surface = cell->SurfaceRect();
  IntRect size;
  const std::unique_ptr<MemoryBitmap> picture =
      PagePicture(session, view_state.Document(), pixels_per_point, surface, size);
  ASSERT_TRUE(picture);
  // The picture has the slot's size: the view draws at the resolution compared with.
  ASSERT_EQ(size.x1, key->box.x1 - key->box.x0);
  ASSERT_EQ(size.y1, key->box.y1 - key->box.y0);
  const IntRect on_window = PageRectToWindow(layout, 0, *key, surface);
  auto* window = static_cast<AppHostWindow*>(session.Window(kDocumentWindow));
  const ui::Point origin = state.system.ClientToScreen(window->Handle(), {0, 0});
  const IntRect client = window->GetRect();
  const ui::Dib& screen = state.system.Screen();
  out.differing = 0;
  for (int32_t y = on_window.y0; y < on_window.y1; ++y) {
    for (int32_t x = on_window.x0; x < on_window.x1; ++x) {
      if (x < 0 || y < 0 || x >= client.x1 - client.x0 || y >= client.y1 - client.y0) continue;
      const uint8_t* want = picture->PixelAt(x - on_window.x0, y - on_window.y0);
      const ui::ColorRef got = screen.GetPixel(origin.x + x, origin.y + y);
      ++out.shown;
      if (got != ui::Rgb(want[2], want[1], want[0])) ++out.differing;
    }
  }
}

enum class Way { kZoomInKeys, kZoomDialog };

struct DeviceCase {
  const char* name;
  Device device;
  ui::Size screen;
};

// What one way showed at 1000 %, a line further down, and back again.
struct ZoomedRun {
  Zoomed zoomed;
  std::vector<ui::ColorRef> away;
  Zoomed back;
};

// Opens the page at its first zoom, goes to 1000 % the given way and lets it draw; then a
// line down and up again.
ZoomedRun ZoomTo1000(const DeviceCase& c, Way way) {
  const std::string suffix =
      std::string(c.name) + (way == Way::kZoomInKeys ? "_keys" : "_dialog");
  testing::TempTree folder("zoomed-shading-" + suffix);
  const std::filesystem::path pdf = folder.Root() / "shaded.pdf";
  {
    std::ofstream file(pdf, std::ios::binary);
    file << ShadedEllipsesPdf();
  }
  ui::HeadlessWorld world;
  AppDevice device(world, c.device, 1, 32, true, Entries::kDocument, c.screen);
  const bool types = c.device == Device::kDesktop;
  if (way == Way::kZoomInKeys) {
    // Zoom In's key until the largest zoom; each press is let draw first, so that every
    // step's render leaves its pixels as the next step's preview.
    for (size_t step = 0; step < kZoomPresets.size(); ++step) {
      device.Script(std::string("wait 1500\nkey 0x31\n") + (types ? "type 1\n" : ""));
    }
  } else {
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandZoomTo); }, 3000);
    device.Script("key end\nkey return\n");
  }
  ZoomedRun run;
  const auto look = [](Zoomed& out) {
    return [&out](ShellState& state) {
      out.percent = ZoomPercent(state.context->Session().current_zoom);
      out.screen = testing::ScreenPixels(state.system);
      ComparePage(state, out);
    };
  };
  device.Step(look(run.zoomed), 3000);
  device.Script("shot zoomed_shading_" + suffix + "\nkey down\nwait 1500\n");
  device.Step([&](ShellState& state) { run.away = testing::ScreenPixels(state.system); });
  device.Script("key up\nwait 1500\n");
  device.Step(look(run.back));
  device.Script("shot zoomed_shading_" + suffix + "_scrolled\n");
  device.Run(u"\"" + testing::Utf16Path(pdf) + u"\"");
  return run;
}

TEST(ZoomedShadingTest, A1000PercentPageShowsItsPictureWhicheverWayItWasZoomed) {
  const DeviceCase cases[] = {{"desktop", Device::kDesktop, {573, 764}},
                              {"pocketpc", Device::kPocketPC, {}}};
  for (const DeviceCase& c : cases) {
    const ZoomedRun keys = ZoomTo1000(c, Way::kZoomInKeys);
    const ZoomedRun dialog = ZoomTo1000(c, Way::kZoomDialog);
    for (const ZoomedRun* run : {&keys, &dialog}) {
      for (const Zoomed* z : {&run->zoomed, &run->back}) {
        EXPECT_EQ(z->percent, 1000) << c.name;
        EXPECT_GT(z->shown, 0) << c.name;
        EXPECT_EQ(z->differing, 0) << c.name << ": of " << z->shown << " page pixels";
      }
      EXPECT_TRUE(run->away != run->zoomed.screen) << c.name << ": the line down moved nothing";
      EXPECT_TRUE(run->back.screen == run->zoomed.screen) << c.name << ": down and up again";
    }
    EXPECT_TRUE(keys.zoomed.screen == dialog.zoomed.screen) << c.name << ": keys and dialog";
  }
}

}  // namespace
}  // namespace scryva::app
