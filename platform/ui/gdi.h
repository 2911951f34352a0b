#pragma once
// Device contexts and drawing objects over DIB sections of 16 (RGB565), 24 and 32 bits and over
// the screen framebuffer: fills, block and stretched copies, scrolling, lines and text, all
// clipped to the context's region. Handles are checked: a call on a deleted context or object
// fails and touches nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fonts/font_service.h"
#include "platform/task_stack.h"
#include "platform/ui/dib.h"
#include "platform/ui/geometry.h"
#include "platform/ui/handles.h"

namespace scryva::ui {

// Raster operations (only these four are drawn; others fail).
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCINVERT = 0x00660046;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t DSTINVERT = 0x00550009;

// Bitmap compression of a DIB description.
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_BITFIELDS = 3;

// GetDeviceCaps indexes.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Background modes and text options.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr uint32_t ETO_OPAQUE = 0x0002;
inline constexpr uint32_t ETO_CLIPPED = 0x0004;

// DrawText formats.
inline constexpr uint32_t DT_LEFT = 0x0000;
inline constexpr uint32_t DT_CENTER = 0x0001;
inline constexpr uint32_t DT_RIGHT = 0x0002;
inline constexpr uint32_t DT_VCENTER = 0x0004;
inline constexpr uint32_t DT_BOTTOM = 0x0008;
inline constexpr uint32_t DT_SINGLELINE = 0x0020;
inline constexpr uint32_t DT_CALCRECT = 0x0400;
// A word wider than the rectangle breaks between its characters rather than pass its edge.
inline constexpr uint32_t DT_EDITCONTROL = 0x2000;

// System colours.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_GRAYTEXT = 17;
ColorRef GetSysColor(int index);

// A DIB as CreateDIBSection and SetDIBitsToDevice describe it. A negative height means the
// rows run top-down.
struct BitmapInfo {
  int32_t width = 0;
  int32_t height = 0;
  int bit_count = 0;
  uint32_t compression = BI_RGB;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue for BI_BITFIELDS
};

struct TextMetrics {
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internal_leading = 0;
  int32_t average_width = 0;
  int32_t max_width = 0;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
};

class Gdi {
 public:
  Gdi(Dib& screen, platform::FontService* fonts, int32_t dpi);
  ~Gdi();
  Gdi(const Gdi&) = delete;
  Gdi& operator=(const Gdi&) = delete;

  // The screen framebuffer was replaced (a resize).
  void SetScreen(Dib& screen) { screen_ = &screen; }

  // Objects.
  Hgdi CreateSolidBrush(ColorRef color);
  // A stock brush of a system colour; never deleted.
  Hgdi GetSysColorBrush(int index);
  Hgdi CreatePen(int width, ColorRef color);
  Hgdi CreateFontIndirect(const platform::LogFont& logical);
  // A bitmap of the format described (16 bits need BI_BITFIELDS with the 5-6-5 masks); `bits`
  // receives the pixel array. None for other formats, sizes of 0 or past kMaxDibBytes.
  Hgdi CreateDIBSection(const BitmapInfo& info, uint8_t** bits);
  // False for a stock object, an unknown handle, or an object selected into a context.
  bool DeleteObject(Hgdi object);
  bool GetFont(Hgdi font, platform::LogFont& out) const;
  // The pixels of a bitmap object, none for other handles.
  Dib* BitmapPixels(Hgdi bitmap) const;
  size_t LiveObjectCount() const;

  // Contexts.
  Hdc CreateCompatibleDC(Hdc like);
  bool DeleteDC(Hdc hdc);
  // A context on the screen clipped to `clip` (screen coordinates) with its logical origin
  // at `origin`. For the window system.
  Hdc CreateScreenDC(const Region& clip, Point origin);
  // Selects a brush, pen, font or (memory contexts only) bitmap; the previous one of that
  // kind, none on failure.
  Hgdi SelectObject(Hdc hdc, Hgdi object);
  // Narrows the clip to a rectangle in logical coordinates.
  bool IntersectClipRect(Hdc hdc, const Rect& rect);
  ColorRef SetTextColor(Hdc hdc, ColorRef color);
  ColorRef SetBkColor(Hdc hdc, ColorRef color);
  int SetBkMode(Hdc hdc, int mode);
  int GetDeviceCaps(Hdc hdc, int index) const;
  void SetDpi(int32_t dpi) { dpi_ = dpi; }

  // Drawing; false for a bad context or object. Everything is clipped.
  bool FillRect(Hdc hdc, const Rect& rect, Hgdi brush);
  bool PatBlt(Hdc hdc, const Rect& rect, uint32_t rop);
  bool BitBlt(Hdc dest, int32_t x, int32_t y, int32_t width, int32_t height, Hdc source,
              int32_t source_x, int32_t source_y, uint32_t rop);
  // Nearest-pixel scaling; equal sizes copy exactly; a negative size mirrors.
  bool StretchBlt(Hdc dest, int32_t x, int32_t y, int32_t width, int32_t height, Hdc source,
                  int32_t source_x, int32_t source_y, int32_t source_width, int32_t source_height,
                  uint32_t rop);
  // Moves the pixels of `scroll` (the whole context when none) by (dx, dy), written only
  // inside `clip` (everywhere when none); `update` receives the uncovered part of the clip.
  bool ScrollDC(Hdc hdc, int32_t dx, int32_t dy, const Rect* scroll, const Rect* clip,
                Rect* update);
  bool SetDIBitsToDevice(Hdc hdc, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t source_x, int32_t source_y, const uint8_t* bits,
                         const BitmapInfo& info);
  bool MoveTo(Hdc hdc, int32_t x, int32_t y);
  // A line from the current position to (x, y), the end point left out.
  bool LineTo(Hdc hdc, int32_t x, int32_t y);
  ColorRef GetPixel(Hdc hdc, int32_t x, int32_t y) const;  // 0xFFFFFFFF outside the clip
  bool SetPixel(Hdc hdc, int32_t x, int32_t y, ColorRef color);

  // Text with the selected font; y is the top of the text cell.
  bool ExtTextOut(Hdc hdc, int32_t x, int32_t y, uint32_t options, const Rect* rect,
                  std::u16string_view text);
  bool GetTextExtentPoint(Hdc hdc, std::u16string_view text, Size& out);
  bool GetTextMetrics(Hdc hdc, TextMetrics& out);
  // Lines split at line feeds (and at word ends to fit the width unless DT_SINGLELINE); the
  // height of the text, 0 on failure. DT_CALCRECT only measures into `rect`.
  int DrawText(Hdc hdc, std::u16string_view text, Rect& rect, uint32_t format);

 private:
  struct Object;
  struct Context;
  Object* FindObject(Hgdi h) const;
  Context* FindContext(Hdc h) const;
  Dib* Target(const Context& dc) const;
  Region Clip(const Context& dc) const;
  std::shared_ptr<platform::Font> FontOf(const Context& dc);
  void BlendCoverage(Dib& dib, const Region& clip, int32_t x, int32_t y,
                     const platform::GlyphCoverage& coverage, ColorRef color);

  Dib* screen_;
  platform::StackBounds thread_stack_;
  platform::FontService* fonts_;
  int32_t dpi_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<uint32_t> object_generations_;
  std::vector<std::unique_ptr<Context>> contexts_;
  std::vector<uint32_t> context_generations_;
  Hgdi default_font_;
  Hgdi stock_bitmap_;
};

}  // namespace scryva::ui
