#pragma once
// The records behind GDI handles; shared by the files that implement Gdi.

#include <memory>
#include <optional>

#include "platform/fonts/font_service.h"
#include "platform/ui/dib.h"
#include "platform/ui/gdi.h"

namespace scryva::ui {

enum class GdiKind : uint8_t { kBrush, kPen, kFont, kBitmap };

struct Gdi::Object {
  GdiKind kind = GdiKind::kBrush;
  bool stock = false;
  int selected = 0;  // contexts that hold it
  ColorRef color = 0;
  int32_t pen_width = 1;
  int sys_color = -1;  // stock brushes: the system colour they paint
  platform::LogFont logical;
  std::shared_ptr<platform::Font> font;  // realised on first use
  std::unique_ptr<Dib> bitmap;
};

struct Gdi::Context {
  bool memory = false;
  Region screen_clip;              // screen contexts: where they may draw (screen coordinates)
  Point origin;                    // device position of logical (0, 0)
  std::optional<Region> narrowed;  // IntersectClipRect, device coordinates
  Hgdi bitmap, brush, pen, font;
  ColorRef text_color = 0;
  ColorRef back_color = Rgb(255, 255, 255);
  int back_mode = OPAQUE;
  Point position;
};

}  // namespace scryva::ui
