// Regions whose writer left off the trailing bytes of their coded data that a decoder supplies
// itself (its 1 bits past the end), far more than the few bytes of a coder's flush: they decode
// in full, as jbig2dec decodes them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "runtime/try_frame.h"
#include "tests/pdf/filters/jbig2_reference.h"
#include "tests/pdf/filters/jbig2_test_coders.h"
#include "tests/pdf/filters/jbig2_test_stream.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::GenericRegion;
using testing::MqEncoder;
using testing::PageInfo;
using testing::Picture;
using testing::RegionInfo;
using testing::Stream;

constexpr uint8_t kImmediateGeneric = 38, kImmediateRefinement = 42;
constexpr uint32_t kWidth = 399, kHeight = 400;
// The rows from here down are coded as the 1 bits a decoder supplies itself.
constexpr uint32_t kSuppliedFrom = 240;

int Pixel(const Picture& picture, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || y >= static_cast<int64_t>(picture.size()) ||
      x >= static_cast<int64_t>(picture[0].size())) {
    return 0;
  }
  return picture[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? 1 : 0;
}

// Generic template 0 with its nominal adaptive pixels, in the bit order of the coding rules.
uint32_t GenericContext(const Picture& p, int64_t x, int64_t y) {
  return static_cast<uint32_t>(
      Pixel(p, x - 1, y) | Pixel(p, x - 2, y) << 1 | Pixel(p, x - 3, y) << 2 |
      Pixel(p, x - 4, y) << 3 | Pixel(p, x + 3, y - 1) << 4 | Pixel(p, x + 2, y - 1) << 5 |
      Pixel(p, x + 1, y - 1) << 6 | Pixel(p, x, y - 1) << 7 | Pixel(p, x - 1, y - 1) << 8 |
      Pixel(p, x - 2, y - 1) << 9 | Pixel(p, x - 3, y - 1) << 10 | Pixel(p, x + 2, y - 2) << 11 |
      Pixel(p, x + 1, y - 2) << 12 | Pixel(p, x, y - 2) << 13 | Pixel(p, x - 1, y - 2) << 14 |
      Pixel(p, x - 2, y - 2) << 15);
}

// Refinement template 1 over a reference at the same place.
uint32_t RefinementContext(const Picture& p, const Picture& ref, int64_t x, int64_t y) {
  return static_cast<uint32_t>(
      Pixel(p, x - 1, y) | Pixel(p, x + 1, y - 1) << 1 | Pixel(p, x, y - 1) << 2 |
      Pixel(p, x - 1, y - 1) << 3 | Pixel(ref, x + 1, y + 1) << 4 | Pixel(ref, x, y + 1) << 5 |
      Pixel(ref, x + 1, y) << 6 | Pixel(ref, x, y) << 7 | Pixel(ref, x - 1, y) << 8 |
      Pixel(ref, x, y - 1) << 9);
}

// A dithered picture, like a scanned photograph's: dots in a diagonal screen, each left out
// with probability 1/5 (a fixed seed).
Picture Dithered(uint32_t seed) {
  Picture picture(kHeight, std::string(kWidth, '.'));
  std::mt19937 random(seed);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      if ((x / 7 + y / 9) % 3 == 0 && random() % 5 != 0) picture[y][x] = '#';
    }
  }
  return picture;
}

// The coded data of a region as its writer leaves it: the trailing bytes that read as the
// decoder's own 1 bits (0xFF, and 0x7F after 0xFF) taken off before the marker. Returns how
// many were left off.
size_t StripSuppliedBytes(std::vector<uint8_t>& coded) {
  EXPECT_GE(coded.size(), 2u);
  coded.resize(coded.size() - 2);  // the marker 0xFF 0xAC
  const size_t before = coded.size();
  while (!coded.empty() &&
         (coded.back() == 0xFF ||
          (coded.back() == 0x7F && coded.size() >= 2 && coded[coded.size() - 2] == 0xFF))) {
    coded.pop_back();
  }
  const size_t stripped = before - coded.size();
  coded.push_back(0xFF);
  coded.push_back(0xAC);
  return stripped;
}

// A picture and its code: the pixels above kSuppliedFrom as `top` has them, the rest chosen
// by the encoder so that they code as 1 bits. `context` gives a pixel's context.
template <class Context>
std::vector<uint8_t> CodeWithSuppliedTail(Picture& picture, const Picture& top, Context context) {
  MqEncoder encoder;
  std::vector<uint8_t> states(1 << 16, 0);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t& state = states[context(picture, x, y)];
      const int bit = y < kSuppliedFrom ? Pixel(top, x, y) : encoder.UpperDecision(state);
      picture[y][x] = bit != 0 ? '#' : '.';
      encoder.Encode(bit, state);
    }
  }
  return encoder.Finish();
}

std::vector<uint8_t> PlainGeneric(const Picture& picture) {
  MqEncoder encoder;
  std::vector<uint8_t> states(1 << 16, 0);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      encoder.Encode(Pixel(picture, x, y), states[GenericContext(picture, x, y)]);
    }
  }
  return encoder.Finish();
}

struct StrippedStream {
  Picture picture;
  std::vector<uint8_t> whole;     // the stream with its region's data as coded
  std::vector<uint8_t> stripped;  // the same with the supplied bytes left off
  size_t bytes_left_off = 0;
};

// A page with one immediate generic region whose last 160 rows are made of supplied bytes.
StrippedStream GenericFixture() {
  StrippedStream s;
  s.picture = Picture(kHeight, std::string(kWidth, '.'));
  std::vector<uint8_t> coded = CodeWithSuppliedTail(s.picture, Dithered(5), GenericContext);
  const auto stream = [](const std::vector<uint8_t>& region) {
    return Stream({{0, 48, {}, 1, PageInfo(kWidth, kHeight)},
                   {1, kImmediateGeneric, {}, 1, GenericRegion(kWidth, kHeight, 0, region)}});
  };
  s.whole = stream(coded);
  s.bytes_left_off = StripSuppliedBytes(coded);
  s.stripped = stream(coded);
  return s;
}

// A page drawn by a generic region (coded whole) and refined (template 1, the page as its
// reference): the refinement corrects a tenth of the pixels above kSuppliedFrom, and its rows
// below are made of supplied bytes.
StrippedStream RefinementFixture() {
  StrippedStream s;
  const Picture reference = Dithered(9);
  // A tenth of the pixels corrected, at random.
  Picture corrected = reference;
  std::mt19937 random(13);
  for (std::string& row : corrected) {
    for (char& pixel : row) {
      if (random() % 10 == 0) pixel = pixel == '#' ? '.' : '#';
    }
  }
  s.picture = Picture(kHeight, std::string(kWidth, '.'));
  const auto context = [&](const Picture& p, int64_t x, int64_t y) {
    return RefinementContext(p, reference, x, y);
  };
  std::vector<uint8_t> coded = CodeWithSuppliedTail(s.picture, corrected, context);
  const auto stream = [&](const std::vector<uint8_t>& refinement_coded) {
    // Written with REPLACE as its operator, which refining the page implies in any case.
    std::vector<uint8_t> refinement = RegionInfo(kWidth, kHeight, 0, 0, 4);
    refinement.push_back(0x01);  // template 1, no typical prediction
    refinement.insert(refinement.end(), refinement_coded.begin(), refinement_coded.end());
    const std::vector<uint8_t> generic = GenericRegion(kWidth, kHeight, 0, PlainGeneric(reference));
    return Stream({{0, 48, {}, 1, PageInfo(kWidth, kHeight)},
                   {1, kImmediateGeneric, {}, 1, generic},
                   {2, kImmediateRefinement, {}, 1, refinement}});
  };
  s.whole = stream(coded);
  s.bytes_left_off = StripSuppliedBytes(coded);
  s.stripped = stream(coded);
  return s;
}

TEST(Jbig2StrippedDataTest, RegionsWithoutTheirSuppliedBytesDecodeInFull) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const struct {
    const char* name;
    StrippedStream (*make)();
  } fixtures[] = {{"generic", GenericFixture}, {"refinement", RefinementFixture}};
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const StrippedStream s = fixture.make();
    // Far more than a flush's bytes were left off.
    std::printf("%s: %zu bytes left off\n", fixture.name, s.bytes_left_off);
    EXPECT_GT(s.bytes_left_off, 4 * MqDecoder::kMaxBytesPastEnd);
    for (const std::vector<uint8_t>* stream : {&s.whole, &s.stripped}) {
      Jbig2Decoder decoder(ctx, {}, *stream);
      const std::optional<ErrorRecord> error = TryRun(ctx, [&] { decoder.DecodeAll(); });
      ASSERT_FALSE(error.has_value()) << error->domain << " " << error->code;
      ASSERT_NE(decoder.FirstPageBitmap(), nullptr);
      EXPECT_EQ(testing::BitmapPicture(*decoder.FirstPageBitmap()), s.picture);
      if (stream == &s.stripped) {
        EXPECT_GT(decoder.Counters().most_bytes_past_end, 4 * MqDecoder::kMaxBytesPastEnd);
      }
    }
    // The filter's entry point keeps the whole page, with no failure to tell.
    Jbig2Decoder filter_decoder(ctx, {}, s.stripped);
    EXPECT_NO_ENGINE_ERROR(ctx, filter_decoder.DecodePage());
    EXPECT_EQ(filter_decoder.FailedStatus(), kJbig2Ok);
    // jbig2dec reads the stripped stream as the same picture.
    const std::optional<Picture> reference = testing::Jbig2decPicture(s.stripped);
    if (reference) {
      EXPECT_EQ(*reference, s.picture);
    }
  }
}

}  // namespace
}  // namespace scryva
