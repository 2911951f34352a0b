#pragma once
// The built-in pixel arrays of the viewer's image windows: 24-bit RGB, rows top to bottom, no
// padding (drawn by tools/data/make_button_images.py).

#include <cstdint>

namespace scryva {

struct ButtonArtwork {
  int32_t width;
  int32_t height;
  const uint8_t* pixels;
};

inline constexpr int32_t kToolbarButtonCount = 9;

ButtonArtwork ToolbarBackgroundArtwork();
// Index 0 to 8: the four buttons before the page-number field, then the five after it.
ButtonArtwork ToolbarIconArtwork(int32_t index);
ButtonArtwork PaneBackgroundArtwork();
ButtonArtwork PaneArrowArtwork(bool pressed);

}  // namespace scryva
