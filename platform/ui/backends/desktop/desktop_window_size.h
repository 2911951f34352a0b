#pragma once
// The size a desktop window opens at when the user names none: the handheld's portrait
// proportions (3:4, as its 240 x 320 screen) at a size one can read a page in.

#include <cstdint>
#include <optional>

namespace scryva::ui {

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The handheld's own screen, the size a window takes where no display can be measured.
inline constexpr WindowSize kHandheldScreen{240, 320};
// The share of the display's usable height (the part panels and docks leave) the window
// takes: room is left for the title bar and the window manager's edges.
inline constexpr int32_t kDesktopHeightPercent = 85;

// A 3:4 window kDesktopHeightPercent of the usable height tall (the height a multiple of 4,
// so that the proportions are exact), never smaller than the handheld's screen unless the
// usable area is, and never larger than the usable area. On an area below 240 x 320 it is the
// largest 3:4 window that fits; none when that is below 12 x 16, too small for anything.
std::optional<WindowSize> DesktopWindowSize(int32_t usable_width, int32_t usable_height);

}  // namespace scryva::ui
