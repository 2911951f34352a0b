#pragma once
// A window that the host made for the viewer.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "viewer/host/scroll_bar_settings.h"

namespace scryva {

class DrawingTarget;
class TreeViewHelper;
struct ButtonImage;

// Rectangles are half-open, in the parent's client coordinates (the screen's for a top-level
// window), without the window's border.
class HostWindow {
 public:
  HostWindow() = default;
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  virtual ~HostWindow() = default;

  virtual void SetRect(const IntRect& rect) = 0;
  virtual IntRect GetRect() = 0;
  virtual void Show(bool visible) = 0;
  // Kind 1 draws inside a paint or an owner-drawn button's draw message; kind 0 draws at any
  // time. Null only when memory runs out.
  virtual DrawingTarget* AcquireDrawingTarget(int32_t kind) = 0;
  // Null is ignored.
  virtual void ReleaseDrawingTarget(DrawingTarget* target) = 0;
  virtual void SetText(const char16_t* text) = 0;
  // Valid until the next GetText of this window.
  virtual const char16_t* GetText() = 0;
  virtual void SelectAllText() = 0;
  virtual void SetScrollBars(const ScrollBarSettings& settings) = 0;
  virtual int32_t HorizontalScrollBarHeight() = 0;
  virtual int32_t VerticalScrollBarWidth() = 0;
  virtual void Focus() = 0;
  // Only the bookmark tree has one.
  virtual TreeViewHelper* TreeHelper() = 0;
  virtual void SetFullScreen(bool on) = 0;

  // The viewer's own word on the window, apart from whatever the host attaches: the images
  // of an owner-drawn button.
  ButtonImage* ViewerButtonImage() const { return button_image_; }
  void SetViewerButtonImage(ButtonImage* image) { button_image_ = image; }

 private:
  ButtonImage* button_image_ = nullptr;
};

}  // namespace scryva
