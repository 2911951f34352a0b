#pragma once
// The images that the viewer made for one owner-drawn window.

#include <cstdint>

namespace scryva {

class OffscreenBitmap;
class ViewerHost;

// The window reaches its record through HostWindow::ViewerButtonImage.
struct ButtonImage {
  ViewerHost* host = nullptr;
  OffscreenBitmap* normal = nullptr;
  // Null when the button shows no pressed image.
  OffscreenBitmap* pressed = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // The pixel multiple at which the image is drawn.
  int32_t scale = 1;
};

// Destroys the normal, then the pressed image, each only when present, and forgets them.
void DestroyButtonImage(ButtonImage& image);

}  // namespace scryva
