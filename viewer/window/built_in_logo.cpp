#include "viewer/window/built_in_logo.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/image_mapping.h"
#include "raster/image_resampler.h"
#include "raster/image_sampling.h"
#include "runtime/fixed_matrix.h"
#include "runtime/try_frame.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva {

extern const uint8_t kLogoHeaderData[];
extern const size_t kLogoHeaderDataSize;
extern const uint8_t kLogoPixelData[];
extern const size_t kLogoPixelDataSize;

namespace {

constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kPaletteBytes = 256 * 4;

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The whole stream inflated into exactly `size` bytes, or nothing.
bool InflateExactly(std::span<const uint8_t> stream, std::vector<uint8_t>& out, size_t size) {
  out.assign(size, 0);
  uLongf produced = static_cast<uLongf>(size);
  const int result = uncompress(out.data(), &produced, stream.data(),
                                static_cast<uLong>(stream.size()));
  return result == Z_OK && produced == size;
}

// The decoded logo: its palette's colours as blue, green, red samples, row 0 the row the
// destination's first row shows.
struct DecodedLogo {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> samples;
};

bool DecodeLogo(std::span<const uint8_t> header_stream, std::span<const uint8_t> pixel_stream,
                bool flip, DecodedLogo& logo) {
  std::vector<uint8_t> header;
  std::vector<uint8_t> indices;
  if (!InflateExactly(header_stream, header, kLogoHeaderBytes)) return false;
  if (!InflateExactly(pixel_stream, indices, kLogoPixelBytes)) return false;
  const uint32_t header_size = ReadLe32(header.data());
  const int64_t width = static_cast<int32_t>(ReadLe32(header.data() + 4));
  const int64_t height = static_cast<int32_t>(ReadLe32(header.data() + 8));
  if (header_size < kInfoHeaderBytes || header_size + kPaletteBytes > header.size()) return false;
  if (ReadLe16(header.data() + 14) != 8 || width <= 0 || height <= 0) return false;
  const int64_t row_bytes = (width * 8 + 31) / 32 * 4;
  if (row_bytes * height > static_cast<int64_t>(indices.size())) return false;
  const uint8_t* palette = header.data() + header_size;
  logo.width = static_cast<int32_t>(width);
  logo.height = static_cast<int32_t>(height);
  logo.samples.resize(static_cast<size_t>(width * height * 3));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* source = indices.data() + (flip ? height - 1 - row : row) * row_bytes;
    uint8_t* out = logo.samples.data() + row * width * 3;
    for (int64_t x = 0; x < width; ++x) {
      const uint8_t* entry = palette + source[x] * 4;
      out[3 * x] = entry[0];
      out[3 * x + 1] = entry[1];
      out[3 * x + 2] = entry[2];
    }
  }
  return true;
}

void FillWhite(const LogoTarget& target) {
  std::memset(target.pixels, 255,
              static_cast<size_t>(target.height) * static_cast<size_t>(target.row_stride));
}

// Scales the logo by `scale` (16.16) into the target at (x0, y0), dw x dh pixels.
void DrawScaledLogo(const LogoTarget& target, const DecodedLogo& logo, int64_t scale) {
  const int64_t dw = logo.width * scale >> 16;
  const int64_t dh = logo.height * scale >> 16;
  // A logo too large for the rasteriser's 16.16 matrix is not drawn.
  if (dw <= 0 || dh <= 0 || logo.width * scale > INT32_MAX || logo.height * scale > INT32_MAX) {
    return;
  }
  const int32_t x0 = static_cast<int32_t>((target.width - dw) / 2);
  const int32_t y0 = static_cast<int32_t>((target.height - dh) / 2);
  // The unit square to the scaled logo, its row 0 at the top.
  const Fixed full_width = static_cast<Fixed>(logo.width * scale);
  const Fixed full_height = static_cast<Fixed>(logo.height * scale);
  const FixedMatrix matrix{full_width, 0, 0, -full_height, 0, full_height};
  ImageMapping mapping;
  if (!MapImageToDevice(matrix, logo.width, logo.height, mapping)) return;
  const ImageSamples samples{logo.samples, int64_t{logo.width} * 3, logo.width, logo.height, 3};
  ImageResampler resampler(mapping, ImageFilter{false, 2, 2});
  const size_t count = static_cast<size_t>(dw);
  std::vector<uint8_t> color(count * 3);
  std::vector<uint8_t> coverage(count);
  std::vector<FilterTap> taps(count);
  for (int32_t i = 0; i < dh; ++i) {
    // Edge pixels are read clamped: the kernel's window past the logo repeats its border.
    resampler.SampleRow(samples, mapping, ImageWrap{0, 0}, 0, i, static_cast<int32_t>(dw), color,
                        coverage, taps);
    uint8_t* row = target.pixels + static_cast<ptrdiff_t>(y0 + i) * target.row_stride;
    for (size_t x = 0; x < count; ++x) {
      uint8_t* pixel = row + (x0 + static_cast<ptrdiff_t>(x)) * target.pixel_step;
      pixel[0] = color[3 * x];
      pixel[target.component_step] = color[3 * x + 1];
      pixel[2 * target.component_step] = color[3 * x + 2];
    }
  }
}

}  // namespace

std::span<const uint8_t> LogoHeaderStream() { return {kLogoHeaderData, kLogoHeaderDataSize}; }
std::span<const uint8_t> LogoPixelStream() { return {kLogoPixelData, kLogoPixelDataSize}; }

void RenderLogoFrom(EngineContext& ctx, const LogoTarget& target,
                    std::span<const uint8_t> header_stream,
                    std::span<const uint8_t> pixel_stream) {
  if (target.pixels == nullptr || target.height <= 0 || target.row_stride <= 0) return;
  FillWhite(target);
  if (target.width <= 0) return;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    DecodedLogo logo;
    if (!DecodeLogo(header_stream, pixel_stream, target.flip, logo)) return;
    const int64_t scale = std::min((int64_t{target.width} << 16) / logo.width,
                                   (int64_t{target.height} << 16) / logo.height);
    // A scale of 0 would make the sampling matrix singular: nothing is drawn.
    if (scale > 0) DrawScaledLogo(target, logo, scale);
  });
  // Half a logo is no logo.
  if (error) FillWhite(target);
}

void RenderLogo(ViewerSession& session, const LogoTarget& target) {
  RenderLogoFrom(session.Engine(), target, LogoHeaderStream(), LogoPixelStream());
}

void ViewerRenderLogo(ViewerContext& context, const LogoTarget& target) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] { RenderLogo(session, target); });
}

}  // namespace scryva
