#pragma once
// The product logo of the splash: a palette image kept in the program as two zlib streams (a
// 40-byte bitmap information header with 256 palette entries, and the indices, bottom row
// first, each row padded to 4 bytes), scaled to fit the caller's pixel buffer with the
// rasteriser's image resampling and centred on white.

#include <cstdint>
#include <span>

namespace scryva {

class EngineContext;
class ViewerContext;
class ViewerSession;

// Where the logo goes: `height` rows `row_stride` bytes apart, pixels `pixel_step` bytes
// apart, and each pixel's blue, green and red `component_step` bytes apart.
struct LogoTarget {
  int32_t width = 0;
  int32_t height = 0;
  int32_t component_step = 1;
  int32_t pixel_step = 3;
  int32_t row_stride = 0;
  uint8_t* pixels = nullptr;
  // Set: the buffer's first row shows the logo's top (the stored logo starts at its bottom).
  bool flip = false;
};

// The sizes the two streams inflate to.
inline constexpr size_t kLogoPixelBytes = 42'240;
inline constexpr size_t kLogoHeaderBytes = 1'064;

// The built-in streams.
std::span<const uint8_t> LogoHeaderStream();
std::span<const uint8_t> LogoPixelStream();

// Fills the buffer white and draws the logo from these streams into it. A stream that does
// not inflate to its exact size, a header that does not describe an 8-bit image of the
// stored size, or a scaling that fails, leaves it white; a buffer too small for a pixel of
// the logo gets nothing drawn.
void RenderLogoFrom(EngineContext& ctx, const LogoTarget& target,
                    std::span<const uint8_t> header_stream,
                    std::span<const uint8_t> pixel_stream);

// The built-in logo.
void RenderLogo(ViewerSession& session, const LogoTarget& target);
// Application entry: never lets an error out.
void ViewerRenderLogo(ViewerContext& context, const LogoTarget& target);

}  // namespace scryva
