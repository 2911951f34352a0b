#include "platform/ui/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dib.h"

namespace scryva::ui {
namespace {

BitmapInfo Info(int bits, int32_t width, int32_t height) {
  BitmapInfo info{width, height, bits, bits == 16 ? BI_BITFIELDS : BI_RGB, {}};
  if (bits == 16) {
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
  }
  return info;
}

// One drawing world per pixel format: a screen of that format and memory contexts over DIB
// sections of it.
class GdiTest : public ::testing::TestWithParam<int> {
 protected:
  GdiTest() : screen_(Dib::Create(GetParam(), 64, 48, true)), gdi_(*screen_, nullptr, 96) {}

  // A memory context holding a fresh section; the section's pixels in `dib`.
  Hdc Section(int32_t width, int32_t height, Dib** dib = nullptr, bool top_down = true) {
    const Hgdi bitmap =
        gdi_.CreateDIBSection(Info(GetParam(), width, top_down ? -height : height), nullptr);
    EXPECT_TRUE(bitmap);
    const Hdc dc = gdi_.CreateCompatibleDC({});
    EXPECT_TRUE(gdi_.SelectObject(dc, bitmap));
    if (dib) *dib = gdi_.BitmapPixels(bitmap);
    return dc;
  }
  // The colour as the format keeps it.
  ColorRef Stored(ColorRef c) const { return GetParam() == 16 ? UnpackRgb565(PackRgb565(c)) : c; }

  std::unique_ptr<Dib> screen_;
  Gdi gdi_;
};

TEST_P(GdiTest, FillsWithTheColourRedGreenBlueFromTheLowByte) {
  Dib* dib = nullptr;
  const Hdc dc = Section(8, 8, &dib);
  const ColorRef colour = Rgb(0xF8, 0x80, 0x10);  // exact in 5-6-5 too
  ASSERT_EQ(colour, 0x1080F8u);
  const Hgdi brush = gdi_.CreateSolidBrush(colour);
  ASSERT_TRUE(gdi_.FillRect(dc, {2, 3, 5, 6}, brush));
  EXPECT_EQ(dib->GetPixel(2, 3), Stored(colour));
  EXPECT_EQ(dib->GetPixel(4, 5), Stored(colour));
  EXPECT_EQ(dib->GetPixel(5, 5), 0u);  // right and bottom edges lie outside
  EXPECT_EQ(dib->GetPixel(4, 6), 0u);
  // The bytes themselves: blue first for 24 and 32 bits, red in the top bits for 16.
  const uint8_t* p = dib->Row(3) + 2 * GetParam() / 8;
  if (GetParam() == 16) {
    EXPECT_EQ(p[0] | p[1] << 8, 0xFC02);
  } else {
    EXPECT_EQ(p[0], 0x10);
    EXPECT_EQ(p[1], 0x80);
    EXPECT_EQ(p[2], 0xF8);
  }
}

TEST_P(GdiTest, RowsOfWidthFiveAreWholeWords) {
  Dib* dib = nullptr;
  Section(5, 2, &dib);
  const size_t expected = GetParam() == 16 ? 12 : GetParam() == 24 ? 16 : 20;
  EXPECT_EQ(dib->Stride(), expected);
  EXPECT_EQ(DibStride(GetParam(), 5), expected);
}

TEST_P(GdiTest, EqualSizeStretchCopiesExactly) {
  Dib* from = nullptr;
  Dib* to = nullptr;
  const Hdc source = Section(7, 5, &from);
  const Hdc dest = Section(7, 5, &to);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x)
      from->SetPixel(x, y, Rgb(static_cast<uint8_t>(x * 36), static_cast<uint8_t>(y * 60), 200));
  }
  ASSERT_TRUE(gdi_.StretchBlt(dest, 0, 0, 7, 5, source, 0, 0, 7, 5, SRCCOPY));
  EXPECT_EQ(std::memcmp(from->Bits(), to->Bits(), from->ByteSize()), 0);
  // Doubling repeats each pixel; halving takes the centres.
  Dib* big = nullptr;
  const Hdc large = Section(14, 10, &big);
  ASSERT_TRUE(gdi_.StretchBlt(large, 0, 0, 14, 10, source, 0, 0, 7, 5, SRCCOPY));
  EXPECT_EQ(big->GetPixel(13, 9), from->GetPixel(6, 4));
  EXPECT_EQ(big->GetPixel(2, 3), from->GetPixel(1, 1));
  // A negative width mirrors.
  ASSERT_TRUE(gdi_.StretchBlt(dest, 7, 0, -7, 5, source, 0, 0, 7, 5, SRCCOPY));
  EXPECT_EQ(to->GetPixel(0, 2), from->GetPixel(6, 2));
}

TEST_P(GdiTest, ScrollingDownKeepsTheUncoveredRows) {
  Dib* dib = nullptr;
  const Hdc dc = Section(4, 30, &dib);
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 4; ++x)
      dib->SetPixel(x, y, Stored(Rgb(static_cast<uint8_t>(y * 8), 0, 0)));
  }
  Rect update;
  ASSERT_TRUE(gdi_.ScrollDC(dc, 0, 10, nullptr, nullptr, &update));
  for (int32_t y = 0; y < 10; ++y)
    EXPECT_EQ(dib->GetPixel(1, y), Stored(Rgb(static_cast<uint8_t>(y * 8), 0, 0))) << y;
  for (int32_t y = 10; y < 30; ++y)
    EXPECT_EQ(dib->GetPixel(1, y), Stored(Rgb(static_cast<uint8_t>((y - 10) * 8), 0, 0))) << y;
  EXPECT_EQ(update, (Rect{0, 0, 4, 10}));
}

TEST_P(GdiTest, ABottomUpSectionShowsUpright) {
  Dib* up = nullptr;
  const Hdc source = Section(3, 3, &up, false);
  ASSERT_FALSE(up->TopDown());
  up->SetPixel(0, 0, Rgb(255, 0, 0));  // the top row, stored last
  EXPECT_EQ(up->Bits()[2 * up->Stride() + (GetParam() == 16 ? 1 : 2)],
            0xF8 | (GetParam() == 16 ? 0 : 7));
  Dib* down = nullptr;
  const Hdc dest = Section(3, 3, &down);
  ASSERT_TRUE(gdi_.BitBlt(dest, 0, 0, 3, 3, source, 0, 0, SRCCOPY));
  EXPECT_EQ(down->GetPixel(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(down->GetPixel(0, 2), 0u);
  // Bits handed over bottom-up (the splash's 24-bit rows) land upright too.
  std::vector<uint8_t> bits(DibStride(24, 2) * 2, 0);
  bits[0] = 0xFF;  // the bottom row's first pixel, blue
  ASSERT_TRUE(gdi_.SetDIBitsToDevice(dest, 0, 0, 2, 2, 0, 0, bits.data(),
                                     BitmapInfo{2, 2, 24, BI_RGB, {}}));
  EXPECT_EQ(down->GetPixel(0, 1), Rgb(0, 0, 255));
  EXPECT_EQ(down->GetPixel(0, 0), 0u);
}

TEST_P(GdiTest, DrawingStaysInsideTheClip) {
  Dib* dib = nullptr;
  const Hdc dc = Section(10, 10, &dib);
  ASSERT_TRUE(gdi_.IntersectClipRect(dc, {2, 2, 6, 6}));
  const Hgdi white = gdi_.CreateSolidBrush(Rgb(255, 255, 255));
  gdi_.FillRect(dc, {-100, -100, 100, 100}, white);
  EXPECT_EQ(dib->GetPixel(2, 2), Rgb(255, 255, 255));
  EXPECT_EQ(dib->GetPixel(5, 5), Rgb(255, 255, 255));
  EXPECT_EQ(dib->GetPixel(6, 5), 0u);
  EXPECT_EQ(dib->GetPixel(1, 2), 0u);
  const Hgdi pen = gdi_.CreatePen(1, Rgb(255, 0, 0));
  gdi_.SelectObject(dc, pen);
  gdi_.MoveTo(dc, 0, 8);
  gdi_.LineTo(dc, 10, 8);  // wholly outside the clip
  EXPECT_EQ(dib->GetPixel(3, 8), 0u);
  gdi_.MoveTo(dc, -1000000, 3);
  gdi_.LineTo(dc, 1000000, 3);
  EXPECT_EQ(dib->GetPixel(3, 3), Stored(Rgb(255, 0, 0)));
  EXPECT_EQ(gdi_.GetPixel(dc, 8, 8), 0xFFFFFFFFu);  // outside the clip
}

TEST_P(GdiTest, CallsOnDeletedObjectsFail) {
  const Hdc dc = Section(4, 4);
  const Hgdi brush = gdi_.CreateSolidBrush(Rgb(1, 2, 3));
  ASSERT_TRUE(gdi_.DeleteObject(brush));
  EXPECT_FALSE(gdi_.DeleteObject(brush));
  EXPECT_FALSE(gdi_.FillRect(dc, {0, 0, 4, 4}, brush));
  // A new object in the same slot does not answer to the old handle.
  const Hgdi other = gdi_.CreateSolidBrush(Rgb(4, 5, 6));
  EXPECT_NE(other, brush);
  EXPECT_FALSE(gdi_.FillRect(dc, {0, 0, 4, 4}, brush));
  const Hgdi pen = gdi_.CreatePen(1, 0);
  gdi_.SelectObject(dc, pen);
  EXPECT_FALSE(gdi_.DeleteObject(pen));  // still selected
  ASSERT_TRUE(gdi_.DeleteDC(dc));
  EXPECT_TRUE(gdi_.DeleteObject(pen));
  EXPECT_FALSE(gdi_.DeleteDC(dc));
  EXPECT_FALSE(gdi_.BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
}

TEST_P(GdiTest, SectionsPastTheCapOrWithoutPixelsAreRefused) {
  EXPECT_FALSE(gdi_.CreateDIBSection(Info(GetParam(), 0, 0), nullptr));
  EXPECT_FALSE(gdi_.CreateDIBSection(Info(GetParam(), 1 << 20, -(1 << 20)), nullptr));
  EXPECT_FALSE(gdi_.CreateDIBSection(Info(GetParam(), 0x7FFFFFFF, 0x7FFFFFFF), nullptr));
  BitmapInfo five_five_five = Info(16, 4, 4);
  five_five_five.compression = BI_RGB;
  EXPECT_FALSE(gdi_.CreateDIBSection(five_five_five, nullptr));
  // A page-sized section is fine.
  uint8_t* bits = nullptr;
  EXPECT_TRUE(gdi_.CreateDIBSection(Info(GetParam(), 1000, -1400), &bits));
  EXPECT_NE(bits, nullptr);
}

TEST_P(GdiTest, CopiesBetweenFormatsKeepTheColour) {
  Dib* dib = nullptr;
  const Hdc dc = Section(4, 4, &dib);
  const Hgdi other = gdi_.CreateDIBSection(Info(GetParam() == 32 ? 24 : 32, 4, -4), nullptr);
  const Hdc other_dc = gdi_.CreateCompatibleDC({});
  gdi_.SelectObject(other_dc, other);
  gdi_.FillRect(other_dc, {0, 0, 4, 4}, gdi_.CreateSolidBrush(Rgb(0x10, 0x20, 0x30)));
  ASSERT_TRUE(gdi_.BitBlt(dc, 1, 1, 2, 2, other_dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dib->GetPixel(2, 2), Stored(Rgb(0x10, 0x20, 0x30)));
  EXPECT_EQ(dib->GetPixel(0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, GdiTest, ::testing::Values(16, 24, 32),
                         [](const auto& p) { return "Bits" + std::to_string(p.param); });

}  // namespace
}  // namespace scryva::ui
