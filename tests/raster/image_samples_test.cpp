#include "raster/image_samples.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/error_record.h"

namespace scryva {
namespace {

struct UnpackCase {
  const char* name;
  int32_t width;
  int32_t bits;
  int32_t components;
  bool inverted;
  bool raw;
  std::vector<uint8_t> packed;
  std::vector<uint8_t> expected;
};

TEST(ImageSamplesTest, PackedRowsUnpackToOneBytePerSample) {
  const UnpackCase cases[] = {
      {"1-bit", 10, 1, 1, false, false, {0xA5, 0xC0}, {255, 0, 255, 0, 0, 255, 0, 255, 255, 255}},
      {"1-bit inverted", 3, 1, 1, true, false, {0xA0}, {0, 255, 0}},
      {"1-bit raw", 3, 1, 1, false, true, {0xA0}, {1, 0, 1}},
      {"2-bit", 4, 2, 1, false, false, {0x1B}, {0, 0x55, 0xAA, 0xFF}},
      {"2-bit inverted", 4, 2, 1, true, false, {0x1B}, {0xFF, 0xAA, 0x55, 0}},
      // Width 3 at 4 bits: the row ends inside its second byte.
      {"4-bit width 3", 3, 4, 1, false, false, {0x0F, 0x80}, {0, 255, 136}},
      {"4-bit raw", 2, 4, 1, false, true, {0x3C}, {3, 12}},
      {"8-bit rgb", 2, 8, 3, false, false, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      // 16 bits keep the high byte; raw does not apply.
      {"16-bit", 2, 16, 1, false, true, {0x12, 0xFF, 0xAB, 0x01}, {0x12, 0xAB}},
      {"16-bit inverted", 1, 16, 1, true, false, {0x12, 0xFF}, {0xED}},
  };
  for (const UnpackCase& c : cases) {
    ImageRecord image;
    image.width = c.width;
    image.height = 1;
    image.bits_per_component = c.bits;
    image.components = c.components;
    image.inverted_samples = c.inverted;
    image.raw_samples = c.raw;
    std::vector<uint8_t> out(c.expected.size(), 0x77);
    ASSERT_TRUE(UnpackImageRow(image, c.packed, out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(ImageSamplesTest, DecodeArraysMapScaledAndRawSamples) {
  // [1 0] on a 1-bit Indexed image gives indices 1 and 0, never 255.
  const Fixed inverted[] = {kFixedOne, 0};
  // [0 255] on an 8-bit Indexed image keeps every index; [0 0.5] on a scaled one halves.
  const Fixed wide[] = {0, 255 * kFixedOne};
  const Fixed half[] = {0, kFixedHalf};
  // Entries outside 0..255 clamp instead of wrapping.
  const Fixed over[] = {-kFixedOne, 300 * kFixedOne};
  struct Case {
    const char* name;
    int32_t bits;
    bool raw;
    std::span<const Fixed> decode;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"1-bit indexed [1 0]", 1, true, inverted, {0x80}, {0, 1}},
      {"8-bit indexed [0 255]", 8, true, wide, {0, 17}, {0, 17}},
      {"8-bit scaled [0 .5]", 8, false, half, {255, 100}, {128, 50}},
      {"8-bit indexed clamped", 8, true, over, {0, 255}, {0, 255}},
      {"4-bit scaled [1 0]", 4, false, inverted, {0xF0}, {0, 255}},
  };
  for (const Case& c : cases) {
    ImageRecord image;
    image.width = 2;
    image.height = 1;
    image.bits_per_component = c.bits;
    image.raw_samples = c.raw;
    image.decode = c.decode;
    std::vector<uint8_t> out(2);
    ASSERT_TRUE(UnpackImageRow(image, c.packed, out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(ImageSamplesTest, BadRecordsAndShortRowsAreRefused) {
  const Fixed one_pair[] = {0, kFixedOne};
  ImageRecord good;
  good.width = 3;
  good.height = 2;
  good.components = 3;
  EXPECT_EQ(CheckImageRecord(good), 0);
  auto bad = [&](auto change) {
    ImageRecord image = good;
    change(image);
    return CheckImageRecord(image);
  };
  EXPECT_EQ(bad([](ImageRecord& i) { i.width = 0; }), kMalformed);
  EXPECT_EQ(bad([](ImageRecord& i) { i.height = -1; }), kMalformed);
  EXPECT_EQ(bad([](ImageRecord& i) { i.bits_per_component = 3; }), kMalformed);
  EXPECT_EQ(bad([](ImageRecord& i) { i.components = 0; }), kMalformed);
  EXPECT_EQ(bad([&](ImageRecord& i) { i.decode = one_pair; }), kMalformed);
  EXPECT_EQ(bad([&](ImageRecord& i) {
              i.mask_kind = kImageMaskColorKey;
              i.color_key = {};
            }),
            kMalformed);
  // Rows of 2^31 x 32 samples pass no 32-bit size check by wrapping: they are refused.
  EXPECT_EQ(bad([](ImageRecord& i) {
              i.width = 0x7FFFFFFF;
              i.components = 32;
              i.bits_per_component = 16;
            }),
            kMalformed);
  EXPECT_EQ(ImagePackedRowBytes(40000, 1, 1), 5000);
  EXPECT_EQ(ImagePackedRowBytes(3, 4, 1), 2);
  // Short packed or output rows write nothing.
  std::vector<uint8_t> out(9, 0x77);
  const std::vector<uint8_t> packed(8, 0);
  EXPECT_FALSE(UnpackImageRow(good, packed, out));
  EXPECT_EQ(out, std::vector<uint8_t>(9, 0x77));
}

}  // namespace
}  // namespace scryva
