#pragma once
// Starting the viewer: its windows and button images, the splash, the start timer whose expiry
// runs the Open command, the menu bar and the first layout.

#include <cstdint>

#include "runtime/fixed_rect.h"

namespace scryva {

class HostWindow;
class OffscreenBitmap;
class ViewerContext;
class ViewerSession;
struct ButtonImage;

// The splash shows, and the start timer waits, this long.
inline constexpr int32_t kStartDelayMs = 2500;
// The longest start path kept, in UTF-16 units with its terminator (4,096 bytes); a longer
// one is refused rather than cut into the name of another file.
inline constexpr size_t kMaxStartPathUnits = 2048;

// Application entry at start: the start sequence with the command line's path, or none.
// False when a window or image could not be made (the windows made stay with the session).
bool ViewerOpenPath(ViewerContext& context, const char16_t* path);

// The start sequence; runtime code 1 when a window or image cannot be made.
void ViewerOpenDocument(ViewerSession& session, const char16_t* path);

// Creates the windows and their images; runtime code 1 when any creation fails.
void CreateViewerWindows(ViewerSession& session);

// Fills the image record from 24-bit RGB arrays: the normal image and, when wanted, the
// pressed one (from its own array, or the normal image moved one pixel right and down with a
// sunken bevel). False when a bitmap cannot be made.
bool MakeButtonImages(ViewerSession& session, ButtonImage& image, int32_t width, int32_t height,
                      const uint8_t* normal_pixels, bool has_pressed,
                      const uint8_t* pressed_pixels);

// A one-pixel frame: grey top and left and white bottom and right when sunken, the other way
// round when raised.
void DrawBevel(OffscreenBitmap& bitmap, int32_t width, int32_t height, bool sunken);

}  // namespace scryva
