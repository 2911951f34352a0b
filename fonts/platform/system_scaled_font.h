#pragma once
// The scaled instance of a platform font: the platform draws each character at a whole pixel
// size into a 24-bit surface, and the coverage is taken from it, upright as drawn or mapped
// through the rest of the matrix.

#include <cstdint>
#include <optional>

#include "fonts/scaled_font.h"
#include "platform/fonts/device_context.h"

namespace scryva {

class SystemFontProgram;

// Platform fonts are drawn at most this many pixels high; larger glyphs are drawn at this size
// and scaled the rest of the way, so that no drawing surface grows to gigabytes.
inline constexpr int32_t kMaxPlatformGlyphPixels = 512;

// Without a clip from the caller, scaled glyphs are limited to this box around the origin.
inline constexpr IntRect kSystemGlyphClip{-2048, -2048, 2048, 2048};

// The pixel size of a matrix: its largest term rounded (32,768 at the top of the range), at
// least 1.
int32_t PlatformPixelSize(const FixedMatrix& m);
// Whether a matrix is anything but the platform's own upright scale [s 0 0 -s].
bool IsPlatformTransform(const FixedMatrix& m);

class SystemScaledFont final : public ScaledFont {
 public:
  SystemScaledFont(EngineContext& ctx, const FixedMatrix& matrix,
                   const SystemFontProgram& program);
  ~SystemScaledFont() override;

  // The glyph is a Unicode character; characters the face lacks, lone surrogates and
  // degenerate matrices give empty bitmaps.
  GlyphBitmap* RenderGlyph(const GlyphKey& key, const GlyphSource& source,
                           const std::optional<IntRect>& clip) override;

  int32_t PixelSize() const { return pixel_size_; }
  // The size the platform draws at: the pixel size, or the cap above it.
  int32_t DrawingSize() const { return drawing_size_; }
  bool IsTransformed() const { return transformed_; }
  // From the platform's pixels (y down, at the drawing size) to device pixels.
  const FixedMatrix& Correction() const { return correction_; }
  platform::GraphicsObject HorizontalFont() const { return horizontal_; }
  platform::GraphicsObject VerticalFont() const { return vertical_; }

 private:
  platform::DeviceContext* device_ = nullptr;
  platform::GraphicsObject horizontal_ = 0;
  platform::GraphicsObject vertical_ = 0;
  int32_t pixel_size_ = 1;
  int32_t drawing_size_ = 1;
  bool transformed_ = false;
  bool degenerate_ = false;
  FixedMatrix correction_;
  int32_t ordering_ = 0;
  bool vertical_program_ = false;
};

}  // namespace scryva
