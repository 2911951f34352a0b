#include "app/drawing_targets.h"

#include "app/section_bitmap.h"

namespace scryva::app {

void FillWithColor(ui::Gdi& gdi, ui::Hdc dc, const IntRect& rect, RgbColor color) {
  const ui::Hgdi brush = gdi.CreateSolidBrush(ui::Rgb(color.red, color.green, color.blue));
  if (!brush) return;
  gdi.FillRect(dc, {rect.x0, rect.y0, rect.x1, rect.y1}, brush);
  gdi.DeleteObject(brush);
}

void DcDrawingTarget::Copy(const OffscreenBitmap& bitmap, int32_t source_x, int32_t source_y,
                           const IntRect& d) {
  const auto* section = dynamic_cast<const SectionBitmap*>(&bitmap);
  if (section == nullptr || !dc_) return;
  gdi_.BitBlt(dc_, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0, section->Context(), source_x, source_y,
              ui::SRCCOPY);
}

void DcDrawingTarget::StretchCopy(const OffscreenBitmap& bitmap, int32_t source_left,
                                  int32_t source_top, int32_t source_right,
                                  int32_t source_bottom, int32_t destination_left,
                                  int32_t destination_top, int32_t destination_right,
                                  int32_t destination_bottom) {
  const auto* section = dynamic_cast<const SectionBitmap*>(&bitmap);
  if (section == nullptr || !dc_) return;
  gdi_.StretchBlt(dc_, destination_left, destination_top, destination_right - destination_left,
                  destination_bottom - destination_top, section->Context(), source_left,
                  source_top, source_right - source_left, source_bottom - source_top,
                  ui::SRCCOPY);
}

void DcDrawingTarget::FillRect(const IntRect& rect, RgbColor color) {
  if (dc_) FillWithColor(gdi_, dc_, rect, color);
}

PaintDrawingTarget::PaintDrawingTarget(ui::WindowSystem& system, ui::Hwnd window)
    : DcDrawingTarget(system.Graphics(), ui::Hdc{}), system_(system), window_(window) {
  dc_ = system.BeginPaint(window, paint_);
}

PaintDrawingTarget::~PaintDrawingTarget() {
  if (dc_) system_.EndPaint(window_, paint_);
}

WindowDrawingTarget::WindowDrawingTarget(ui::WindowSystem& system, ui::Hwnd window)
    : DcDrawingTarget(system.Graphics(), system.GetDC(window)), system_(system), window_(window) {}

WindowDrawingTarget::~WindowDrawingTarget() {
  if (dc_) system_.ReleaseDC(window_, dc_);
}

}  // namespace scryva::app
