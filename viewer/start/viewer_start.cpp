#include "viewer/start/viewer_start.h"

#include <algorithm>
#include <string>

#include "raster/device_output.h"
#include "raster/paint_source.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/open/open_command.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/button_image.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/time_slice_timer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/window/button_artwork.h"

namespace scryva {
namespace {

// The session's image records, one per image window.
enum ButtonImageSlot : int32_t {
  kToolbarStripImage = 0,
  kFirstToolbarButtonImage = 1,  // nine: 1 to 9
  kPaneStripImage = 10,
  kPaneToggleImage = 11,
};

constexpr RgbColor kBevelGrey{127, 127, 127};
constexpr RgbColor kBevelWhite{255, 255, 255};

// Writes a 24-bit RGB array into the bitmap through the band writer, which converts to the
// bitmap's format as it does for page bands.
void WritePixels(EngineContext& ctx, OffscreenBitmap& bitmap, int32_t width, int32_t height,
                 const uint8_t* pixels) {
  const IntRect rect{0, 0, width, height};
  const PlaneSteps steps{3, 0, 1, 3, 3 * width, true};
  const PlaneDescriptor colour{const_cast<uint8_t*>(pixels), &rect, &steps};
  const PaintExtent extent = MakePaintExtent(rect);
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  PlanarSource* source = CreatePlanarSource(ctx, extent, nullptr, nullptr, &colour);
  DrawBufferToTarget(BitmapTarget{width, height, &bitmap}, ctx, {}, extent, nullptr, {}, *source,
                     0);
}

// A window with images: a button, or a plain window; stored in the slot. False when the parent
// is missing or a window or bitmap cannot be made.
bool CreateImageWindow(ViewerSession& session, ViewerWindowSlot slot, HostWindow* parent,
                       ButtonImageSlot image_slot, const ButtonArtwork& normal, bool is_button,
                       bool has_pressed, const uint8_t* pressed_pixels) {
  if (parent == nullptr) return false;
  ViewerHost& host = session.Host();
  HostWindow* window = is_button ? host.CreateButtonWindow(parent)
                                 : host.CreateViewerWindow(parent, false);
  session.windows[slot] = window;
  if (window == nullptr) return false;
  ButtonImage& image = session.button_images[image_slot];
  if (!MakeButtonImages(session, image, normal.width, normal.height, normal.pixels, has_pressed,
                        pressed_pixels)) {
    return false;
  }
  window->SetViewerButtonImage(&image);
  return true;
}

void Require(ViewerSession& session, bool made) {
  if (!made) ThrowRuntimeError(session.Engine(), kOutOfRange);
}

void CreateToolbarButton(ViewerSession& session, ViewerWindowSlot slot, int32_t index) {
  Require(session, CreateImageWindow(session, slot, session.Window(kToolbarStrip),
                                     static_cast<ButtonImageSlot>(kFirstToolbarButtonImage + index),
                                     ToolbarIconArtwork(index), true, true, nullptr));
}

}  // namespace

void DrawBevel(OffscreenBitmap& bitmap, int32_t width, int32_t height, bool sunken) {
  const RgbColor c1 = sunken ? kBevelGrey : kBevelWhite;
  const RgbColor c2 = sunken ? kBevelWhite : kBevelGrey;
  bitmap.FillRect({0, 0, width - 1, 1}, c1);
  bitmap.FillRect({0, 0, 1, height - 1}, c1);
  bitmap.FillRect({0, height - 1, width, height}, c2);
  bitmap.FillRect({width - 1, 0, width, height}, c2);
}

bool MakeButtonImages(ViewerSession& session, ButtonImage& image, int32_t width, int32_t height,
                      const uint8_t* normal_pixels, bool has_pressed,
                      const uint8_t* pressed_pixels) {
  ViewerHost& host = session.Host();
  DestroyButtonImage(image);
  image.host = &host;
  image.normal = host.CreateOffscreenBitmap(width, height);
  if (image.normal == nullptr) return false;
  if (has_pressed) {
    image.pressed = host.CreateOffscreenBitmap(width, height);
    if (image.pressed == nullptr) return false;
  }
  EngineContext& ctx = session.Engine();
  if (normal_pixels != nullptr) WritePixels(ctx, *image.normal, width, height, normal_pixels);
  if (image.pressed != nullptr && pressed_pixels != nullptr) {
    WritePixels(ctx, *image.pressed, width, height, pressed_pixels);
  } else if (image.pressed != nullptr) {
    image.pressed->CopyFrom(*image.normal, 0, 0, {1, 1, width + 1, height + 1});
    DrawBevel(*image.pressed, width, height, true);
  }
  image.width = width;
  image.height = height;
  // Drawn at the user-interface scale.
  image.scale = std::max(session.toolbar_height / 20, 1);
  return true;
}

void CreateViewerWindows(ViewerSession& session) {
  ViewerHost& host = session.Host();
  host.SetTitle(session.product_name);
  HostWindow* main = host.CreateViewerWindow(nullptr, false);
  session.windows[kMainWindow] = main;
  Require(session, main != nullptr);
  session.windows[kBookmarkTree] = host.CreateTreeWindow(main);
  Require(session, session.Window(kBookmarkTree) != nullptr);
  if (session.mode.bookmark_pane) {
    Require(session, CreateImageWindow(session, kPaneStrip, main, kPaneStripImage,
                                       PaneBackgroundArtwork(), false, false, nullptr));
    const ButtonArtwork pressed = PaneArrowArtwork(true);
    Require(session, CreateImageWindow(session, kPaneToggleButton, session.Window(kPaneStrip),
                                       kPaneToggleImage, PaneArrowArtwork(false), true, true,
                                       pressed.pixels));
  }
  HostWindow* document = host.CreateViewerWindow(main, true);
  session.windows[kDocumentWindow] = document;
  Require(session, document != nullptr);
  session.windows[kFocusWindow] = document;
  document->Focus();
  if (session.mode.toolbar) {
    Require(session, CreateImageWindow(session, kToolbarStrip, main, kToolbarStripImage,
                                       ToolbarBackgroundArtwork(), false, false, nullptr));
    for (int32_t i = 0; i < 4; ++i) {
      CreateToolbarButton(session, static_cast<ViewerWindowSlot>(kFirstToolbarButton + i), i);
    }
    HostWindow* edit = host.CreateEditWindow(session.Window(kToolbarStrip));
    session.windows[kPageNumberEdit] = edit;
    Require(session, edit != nullptr);
    edit->SetText(u"");
    for (int32_t i = 0; i < 5; ++i) {
      CreateToolbarButton(session, static_cast<ViewerWindowSlot>(kLaterToolbarButton + i), 4 + i);
    }
  }
  host.ApplyTitle();
}

void ViewerOpenDocument(ViewerSession& session, const char16_t* path) {
  CreateViewerWindows(session);
  session.start_path.reset();
  if (path != nullptr) {
    const std::u16string whole(path);
    if (whole.size() + 1 <= kMaxStartPathUnits) session.start_path = whole;
  }
  ViewerHost& host = session.Host();
  host.ShowSplash(kStartDelayMs, session.product_name);
  ViewerCreateTimer(session, kStartDelayMs, &session, &StartTimerFired, session.start_timer);
  session.language_index = host.GetLanguageIndex();
  BuildMenuTree(session);
  host.SetMenuBar(session.menu_root, kMainMenuBar);
  if (HostWindow* main = session.Window(kMainWindow)) main->SetRect(host.GetUsableScreenRect());
  if (session.lay_out_at_start != nullptr) session.lay_out_at_start(session);
}

bool ViewerOpenPath(ViewerContext& context, const char16_t* path) {
  ViewerSession& session = context.Session();
  return RunApplicationEntry(session.ctx, [&] { ViewerOpenDocument(session, path); });
}

}  // namespace scryva
