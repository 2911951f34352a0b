// The splash logo: its two streams inflate to a 191 x 220 8-bit palette image with a white
// first entry; drawn at its own size it equals that image pixel for pixel, centred when the
// buffer is wider, reduced to fit a smaller one with white around; a corrupt stream or a
// buffer without width leaves the buffer white.

#include "viewer/window/built_in_logo.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "tests/support/png_image.h"
#include "tests/viewer/support/viewer_fixture.h"

namespace scryva::testing {
namespace {

std::vector<uint8_t> Inflate(std::span<const uint8_t> stream, size_t room) {
  std::vector<uint8_t> out(room + 1);
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A 24-bit buffer, blue first, rows as given.
struct Buffer {
  Buffer(int32_t w, int32_t h) : width(w), height(h), stride((w * 3 + 3) / 4 * 4) {
    bytes.assign(static_cast<size_t>(stride) * std::max(h, 1), 0x55);
  }
  LogoTarget Target() { return {width, height, 1, 3, stride, bytes.data(), false}; }
  const uint8_t* At(int32_t x, int32_t y) const { return bytes.data() + y * stride + x * 3; }
  bool White(int32_t x, int32_t y) const {
    const uint8_t* p = At(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  }
  void WritePng(const std::string& path) const {
    std::vector<uint8_t> rgb;
    // Stored bottom row first, as the splash's bitmap: the picture is turned upright here.
    for (int32_t y = height - 1; y >= 0; --y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = At(x, y);
        rgb.insert(rgb.end(), {p[2], p[1], p[0]});
      }
    }
    WriteRgbPng(path, width, height, rgb);
  }
  int32_t width, height, stride;
  std::vector<uint8_t> bytes;
};

class BuiltInLogoTest : public ViewerFixture {
 protected:
  void SetUp() override {
    Create();
    header_ = Inflate(LogoHeaderStream(), kLogoHeaderBytes);
    pixels_ = Inflate(LogoPixelStream(), kLogoPixelBytes);
  }
  // The stored logo's pixel (x, row), row 0 the bottom, as blue, green, red.
  const uint8_t* LogoPixel(int32_t x, int32_t row) const {
    return header_.data() + 40 + pixels_[static_cast<size_t>(row) * 192 + x] * 4;
  }
  // The buffer shows the stored logo unscaled at (x0, 0).
  void ExpectLogoAt(const Buffer& buffer, int32_t x0) {
    int32_t mismatches = 0;
    for (int32_t row = 0; row < 220; ++row) {
      for (int32_t x = 0; x < 191; ++x) {
        const uint8_t* want = LogoPixel(x, row);
        const uint8_t* got = buffer.At(x0 + x, row);
        if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2]) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  std::vector<uint8_t> header_;
  std::vector<uint8_t> pixels_;
};

TEST_F(BuiltInLogoTest, TheStreamsHoldA191By220PaletteImage) {
  ASSERT_EQ(header_.size(), kLogoHeaderBytes);
  ASSERT_EQ(pixels_.size(), kLogoPixelBytes);
  EXPECT_EQ(Le32(header_, 0), 40u);
  EXPECT_EQ(Le32(header_, 4), 191u);
  EXPECT_EQ(Le32(header_, 8), 220u);
  EXPECT_EQ(header_[12] | header_[13] << 8, 1);   // planes
  EXPECT_EQ(header_[14] | header_[15] << 8, 8);   // bits per pixel
  EXPECT_EQ(Le32(header_, 16), 0u);               // no compression
  EXPECT_EQ(header_[40], 255);
  EXPECT_EQ(header_[41], 255);
  EXPECT_EQ(header_[42], 255);
  // Not a blank picture: the name and shapes use several colours.
  std::vector<bool> used(256);
  for (uint8_t index : pixels_) used[index] = true;
  EXPECT_GT(std::count(used.begin(), used.end(), true), 8);
}

TEST_F(BuiltInLogoTest, AtItsOwnSizeTheLogoIsThePaletteImage) {
  Buffer buffer(191, 220);
  ViewerRenderLogo(Context(), buffer.Target());
  ExpectLogoAt(buffer, 0);
}

TEST_F(BuiltInLogoTest, AWiderBufferCentresTheLogoOnWhite) {
  Buffer buffer(382, 220);
  ViewerRenderLogo(Context(), buffer.Target());
  ExpectLogoAt(buffer, 95);
  for (int32_t y = 0; y < 220; y += 7) {
    for (int32_t x : {0, 50, 94, 286, 381}) EXPECT_TRUE(buffer.White(x, y)) << x << "," << y;
  }
  buffer.WritePng(ScreenPath("logo_382x220.png"));
}

TEST_F(BuiltInLogoTest, ASmallerBufferGetsTheLogoReducedToFit) {
  Buffer buffer(100, 100);
  ViewerRenderLogo(Context(), buffer.Target());
  // Scale 29,789 / 65,536: 86 x 99 at (7, 0).
  int32_t ink = 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      const bool inside = x >= 7 && x < 93 && y < 99;
      if (!inside) {
        EXPECT_TRUE(buffer.White(x, y)) << x << "," << y;
      } else if (!buffer.White(x, y)) {
        ++ink;
      }
    }
  }
  EXPECT_GT(ink, 500);
  // The logo's edges reach the rectangle's edges: its name runs close to the sides.
  buffer.WritePng(ScreenPath("logo_100x100.png"));
}

TEST_F(BuiltInLogoTest, CorruptStreamsAndEmptyBuffersLeaveWhite) {
  const std::span<const uint8_t> header = LogoHeaderStream();
  const std::span<const uint8_t> pixels = LogoPixelStream();
  std::vector<uint8_t> flipped(header.begin(), header.end());
  flipped[flipped.size() / 2] ^= 0x5A;
  const std::vector<uint8_t> short_pixels(pixels.begin(), pixels.end() - 40);
  const std::vector<uint8_t> not_zlib(200, 0x42);
  struct Case {
    const char* what;
    std::span<const uint8_t> header;
    std::span<const uint8_t> pixels;
    int32_t width;
  };
  const Case cases[] = {
      {"header byte changed", flipped, pixels, 120},
      {"pixels cut short", header, short_pixels, 120},
      {"not a zlib stream", not_zlib, pixels, 120},
      {"streams exchanged", pixels, header, 120},
      {"no width", header, pixels, 0},
      {"too narrow for a pixel", header, pixels, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Buffer buffer(std::max(c.width, 1), 80);
    LogoTarget target = buffer.Target();
    target.width = c.width;
    RenderLogoFrom(Engine(), target, c.header, c.pixels);
    for (size_t i = 0; i < buffer.bytes.size(); ++i) {
      if (buffer.bytes[i] != 255) {
        ADD_FAILURE() << "byte " << i << " is " << int{buffer.bytes[i]};
        break;
      }
    }
  }
  // No buffer: nothing happens.
  LogoTarget none{100, 100, 1, 3, 300, nullptr, false};
  ViewerRenderLogo(Context(), none);
}

}  // namespace
}  // namespace scryva::testing
