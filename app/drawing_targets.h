#pragma once
// What the viewer draws a window through for one paint: a context the target does not own
// (an owner-drawn button's, or none when the window is gone), a paint's context that ends the
// paint when released, or the window's context, released with the target.

#include "platform/ui/window_system.h"
#include "viewer/host/drawing_target.h"

namespace scryva::app {

// A solid fill of the colour; nothing when the brush cannot be made.
void FillWithColor(ui::Gdi& gdi, ui::Hdc dc, const IntRect& rect, RgbColor color);

class DcDrawingTarget : public DrawingTarget {
 public:
  DcDrawingTarget(ui::Gdi& gdi, ui::Hdc dc) : gdi_(gdi), dc_(dc) {}
  void Copy(const OffscreenBitmap& bitmap, int32_t source_x, int32_t source_y,
            const IntRect& destination) override;
  void StretchCopy(const OffscreenBitmap& bitmap, int32_t source_left, int32_t source_top,
                   int32_t source_right, int32_t source_bottom, int32_t destination_left,
                   int32_t destination_top, int32_t destination_right,
                   int32_t destination_bottom) override;
  void FillRect(const IntRect& rect, RgbColor color) override;

 protected:
  ui::Gdi& gdi_;
  ui::Hdc dc_;
};

class PaintDrawingTarget final : public DcDrawingTarget {
 public:
  PaintDrawingTarget(ui::WindowSystem& system, ui::Hwnd window);
  ~PaintDrawingTarget() override;

 private:
  ui::WindowSystem& system_;
  ui::Hwnd window_;
  ui::PaintStruct paint_;
};

class WindowDrawingTarget final : public DcDrawingTarget {
 public:
  WindowDrawingTarget(ui::WindowSystem& system, ui::Hwnd window);
  ~WindowDrawingTarget() override;

 private:
  ui::WindowSystem& system_;
  ui::Hwnd window_;
};

}  // namespace scryva::app
