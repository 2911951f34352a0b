// Pattern dictionaries and halftone regions of the JBIG2 decoder: patterns cut from their
// collective bitmap, gray values from Gray-coded bit planes, the grid and its vector, and
// every way such segments can be wrong.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/pattern_dictionary.h"
#include "runtime/try_frame.h"
#include "tests/pdf/filters/jbig2_reference.h"
#include "tests/pdf/filters/jbig2_test_coders.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Jbig2SegmentSpec;
using testing::PageInfo;
using testing::Picture;
using testing::PutU32;
using testing::Stream;

constexpr uint8_t kSymbolDictionary = 0, kPatternDictionary = 16, kImmediateHalftone = 23,
                  kPageInformation = 48;

std::vector<std::vector<int>> Rows(const Picture& picture) {
  std::vector<std::vector<int>> rows;
  for (const std::string& line : picture) {
    rows.emplace_back();
    for (char c : line) rows.back().push_back(c == '#' ? 1 : 0);
  }
  return rows;
}

Picture ToPicture(const Jbig2Bitmap& bitmap) {
  Picture picture;
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    picture.emplace_back();
    for (uint32_t x = 0; x < bitmap.Width(); ++x) {
      picture.back() += bitmap.GetPixel(x, y) != 0 ? '#' : '.';
    }
  }
  return picture;
}

// An MMR-coded pattern dictionary of equally sized patterns.
std::vector<uint8_t> PatternDictionary(const std::vector<Picture>& patterns) {
  const size_t width = patterns[0][0].size();
  const size_t height = patterns[0].size();
  std::vector<uint8_t> out = {0x01, static_cast<uint8_t>(width), static_cast<uint8_t>(height)};
  PutU32(out, static_cast<uint32_t>(patterns.size() - 1));
  Picture collective(height);
  for (const Picture& pattern : patterns) {
    for (size_t y = 0; y < height; ++y) collective[y] += pattern[y];
  }
  const std::vector<uint8_t> rows = testing::MmrEncode(Rows(collective), false);
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

struct Grid {
  uint32_t width = 1, height = 1;
  int32_t x = 0, y = 0;
  uint16_t step_x = 256, step_y = 0;
};

// A halftone region: region information, flags (MMR unless `arithmetic`), the grid, then the
// Gray-coded planes (most significant first), each MMR-coded with its end-of-block code.
std::vector<uint8_t> Halftone(uint32_t width, uint32_t height, const Grid& grid,
                              const std::vector<Picture>& planes, int op = 0,
                              int default_pixel = 0, bool end_of_block = true) {
  std::vector<uint8_t> out = testing::RegionInfo(width, height, 0, 0);
  out.push_back(static_cast<uint8_t>(0x01 | (op << 4) | (default_pixel << 7)));
  PutU32(out, grid.width);
  PutU32(out, grid.height);
  PutU32(out, static_cast<uint32_t>(grid.x));
  PutU32(out, static_cast<uint32_t>(grid.y));
  out.push_back(static_cast<uint8_t>(grid.step_x >> 8));
  out.push_back(static_cast<uint8_t>(grid.step_x));
  out.push_back(static_cast<uint8_t>(grid.step_y >> 8));
  out.push_back(static_cast<uint8_t>(grid.step_y));
  for (const Picture& plane : planes) {
    const std::vector<uint8_t> rows = testing::MmrEncode(Rows(plane), end_of_block);
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

struct Outcome {
  int32_t status = 0;
  Picture page;
};

Outcome Decode(const std::vector<uint8_t>& data) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Outcome outcome;
  Jbig2Decoder decoder(ctx, {}, data, Jbig2Limits{1 << 20});
  const auto error = TryRun(ctx, [&] { decoder.DecodeAll(); });
  if (error) {
    EXPECT_EQ(std::string_view(error->domain), kJbig2StatusDomain);
    outcome.status = error->code;
    return outcome;
  }
  outcome.page = ToPicture(*decoder.FirstPageBitmap());
  return outcome;
}

TEST(Jbig2PatternDictionaryTest, PatternsAreCutFromTheCollectiveBitmap) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<Picture> patterns = {{"....", "....", "....", "...."},
                                         {"#...", "....", "....", "...#"},
                                         {"##..", "#...", "...#", "..##"},
                                         {"####", "#..#", "#..#", "####"}};
  const std::vector<uint8_t> data =
      Stream({{0, kPageInformation, {}, 1, PageInfo(4, 4)},
              {1, kPatternDictionary, {}, 1, PatternDictionary(patterns)}});
  Jbig2Decoder decoder(ctx, {}, data);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodeAll());
  const Jbig2PatternDictionary* dictionary = Jbig2SegmentPatterns(decoder.PageSegment(1));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->width, 4u);
  EXPECT_EQ(dictionary->height, 4u);
  ASSERT_EQ(dictionary->patterns.Count(), 4u);
  for (uint32_t g = 0; g < 4; ++g) EXPECT_EQ(ToPicture(*dictionary->patterns.Get(g)), patterns[g]);
}

// Gray values from bit planes: the top plane holds the value's top bit, each plane below the
// XOR of its bit with the bit above (Gray code). One cell, eight patterns of a 3 x 1 bar
// showing the value in binary.
struct GrayCase {
  std::vector<int> planes;  // the coded bit of the cell in each plane, top first
  int value;
};

void PrintTo(const GrayCase& c, std::ostream* out) {
  for (int bit : c.planes) *out << bit;
  *out << " -> " << c.value;
}

class Jbig2GrayCode : public ::testing::TestWithParam<GrayCase> {};

TEST_P(Jbig2GrayCode, PlanesDecodeToTheirValue) {
  const GrayCase& c = GetParam();
  std::vector<Picture> patterns;
  const int count = 1 << c.planes.size();
  for (int g = 0; g < count; ++g) {
    std::string bar;
    for (int bit = static_cast<int>(c.planes.size()) - 1; bit >= 0; --bit) {
      bar += ((g >> bit) & 1) != 0 ? '#' : '.';
    }
    patterns.push_back({bar});
  }
  std::vector<Picture> planes;
  for (int bit : c.planes) planes.push_back({bit != 0 ? "#" : "."});
  const size_t width = c.planes.size();
  const std::vector<uint8_t> stream =
      Stream({{0, kPageInformation, {}, 1, PageInfo(static_cast<uint32_t>(width), 1)},
              {1, kPatternDictionary, {}, 1, PatternDictionary(patterns)},
              {2, kImmediateHalftone, {1}, 1,
               Halftone(static_cast<uint32_t>(width), 1, {}, planes)}});
  const Outcome outcome = Decode(stream);
  ASSERT_EQ(outcome.status, 0);
  const Picture expected = {patterns[static_cast<size_t>(c.value)][0]};
  EXPECT_EQ(outcome.page, expected);
  if (const auto reference = testing::Jbig2decPicture(stream)) {
    EXPECT_EQ(*reference, expected) << "jbig2dec";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Jbig2GrayCode,
                         ::testing::Values(GrayCase{{0, 0}, 0}, GrayCase{{0, 1}, 1},
                                           GrayCase{{1, 1}, 2}, GrayCase{{1, 0}, 3},
                                           GrayCase{{1, 1, 1}, 5}, GrayCase{{1, 0, 0}, 7},
                                           GrayCase{{0, 1, 0}, 3}, GrayCase{{1, 1, 0}, 4}),
                         [](const auto& case_info) {
                           return "Case" + std::to_string(case_info.index);
                         });

struct HalftoneCase {
  const char* name;
  std::vector<uint8_t> stream;
  int32_t status;
  Picture expected;
  // jbig2dec starts every halftone region white, whatever its default pixel (the corpus's
  // bitmap-halftone-composite.pdf shows the page that honours it).
  bool jbig2dec_agrees = true;
};

void PrintTo(const HalftoneCase& c, std::ostream* out) { *out << c.name; }

class Jbig2HalftoneRegions : public ::testing::TestWithParam<HalftoneCase> {};

TEST_P(Jbig2HalftoneRegions, DecodeAsExpected) {
  const HalftoneCase& c = GetParam();
  const Outcome outcome = Decode(c.stream);
  EXPECT_EQ(outcome.status, c.status);
  if (c.status == 0) {
    EXPECT_EQ(outcome.page, c.expected);
    // jbig2dec agrees, where it is installed.
    if (const auto reference = c.jbig2dec_agrees ? testing::Jbig2decPicture(c.stream)
                                                 : std::nullopt) {
      EXPECT_EQ(*reference, c.expected) << "jbig2dec";
    }
  }
}

std::vector<HalftoneCase> MakeHalftoneCases() {
  std::vector<HalftoneCase> cases;
  const Jbig2SegmentSpec page = {0, kPageInformation, {}, 1, PageInfo(4, 4)};
  const Jbig2SegmentSpec checker = {1, kPatternDictionary, {}, 1,
                                    PatternDictionary({{"#.", ".#"}})};
  {
    // One pattern: no planes, every cell draws it.
    Grid grid;
    grid.width = 2;
    grid.height = 2;
    grid.step_x = 2 * 256;
    cases.push_back({"SinglePatternNeedsNoPlanes",
                     Stream({page, checker, {2, kImmediateHalftone, {1}, 1, Halftone(4, 4, grid, {})}}),
                     0, {"#.#.", ".#.#", "#.#.", ".#.#"}});
  }
  {
    // A grid vector with a y part turns the grid: cell (row m, column n) lies at
    // x = m * 1 + n * 2, y = m * 2 - n * 1; the cell above the region is clipped.
    Grid grid;
    grid.width = 2;
    grid.height = 2;
    grid.step_x = 2 * 256;
    grid.step_y = 1 * 256;
    cases.push_back({"TurnedGridClipsAtTheEdge",
                     Stream({page, {1, kPatternDictionary, {}, 1, PatternDictionary({{"#"}})},
                             {2, kImmediateHalftone, {1}, 1, Halftone(4, 3, grid, {})}}),
                     0, {"#...", "...#", ".#..", "...."}});
    // The origin is in 1/256 pixel: 1.5 pixels left and up round down to -2.
    Grid offset;
    offset.x = -384;
    offset.y = -384;
    cases.push_back({"OriginRoundsDown",
                     Stream({page, {1, kPatternDictionary, {}, 1,
                                    PatternDictionary({{"###", "###", "###"}})},
                             {2, kImmediateHalftone, {1}, 1, Halftone(4, 4, offset, {})}}),
                     0, {"#...", "....", "....", "...."}});
  }
  {
    // Values past the last pattern (three patterns, value 3) draw the last pattern.
    const std::vector<Picture> three = {{".."}, {".#"}, {"#."}};
    cases.push_back({"ValueBeyondTheLastPatternClamps",
                     Stream({{0, kPageInformation, {}, 1, PageInfo(2, 1)},
                             {1, kPatternDictionary, {}, 1, PatternDictionary(three)},
                             {2, kImmediateHalftone, {1}, 1, Halftone(2, 1, {}, {{"#"}, {"."}})}}),
                     0, {"#."}});
  }
  {
    // The region starts with its default pixel, and cells are combined by the region's
    // operator (AND here).
    cases.push_back({"DefaultPixelOneUnderAnd",
                     Stream({{0, kPageInformation, {}, 1, PageInfo(4, 1)},
                             {1, kPatternDictionary, {}, 1, PatternDictionary({{"#."}})},
                             {2, kImmediateHalftone, {1}, 1, Halftone(4, 1, {}, {}, 1, 1)}}),
                     0, {"#.##"}, false});
  }
  // Faults.
  cases.push_back({"MmrPlaneWithoutEndOfBlock",
                   Stream({page, {1, kPatternDictionary, {}, 1, PatternDictionary({{"."}, {"#"}})},
                           {2, kImmediateHalftone, {1}, 1,
                            Halftone(4, 4, {}, {{"#"}}, 0, 0, false)}}),
                   kJbig2Malformed, {}});
  cases.push_back({"ReferringToTwoSegments",
                   Stream({page, checker,
                           {2, kPatternDictionary, {}, 1, PatternDictionary({{"#"}})},
                           {3, kImmediateHalftone, {1, 2}, 1, Halftone(4, 4, {}, {})}}),
                   kJbig2BadReferenceType, {}});
  {
    testing::HuffmanDictionaryWriter symbols;
    symbols.HeightClass(1, {{"#"}});
    symbols.ExportRuns({0, 1});
    cases.push_back({"ReferringToASymbolDictionary",
                     Stream({page, {1, kSymbolDictionary, {}, 1, symbols.Data(1, 1)},
                             {2, kImmediateHalftone, {1}, 1, Halftone(4, 4, {}, {})}}),
                     kJbig2BadReferenceType, {}});
  }
  {
    std::vector<uint8_t> empty = {0x01, 0, 4};
    PutU32(empty, 0);
    cases.push_back({"PatternWidthZero", Stream({page, {1, kPatternDictionary, {}, 1, empty}}),
                     kJbig2EmptyPattern, {}});
    // GRAYMAX + 1 overflows 32 bits, and the patterns' bytes pass the limit: refused before
    // anything is allocated.
    std::vector<uint8_t> many = {0x01, 1, 1};
    PutU32(many, 0xFFFFFFFF);
    cases.push_back({"GrayMaxAtItsLargest", Stream({page, {1, kPatternDictionary, {}, 1, many}}),
                     kJbig2TooLarge, {}});
  }
  {
    // A grid of 2^64 cells with one pattern has no planes to allocate; its cells alone are
    // refused.
    Grid huge;
    huge.width = 0xFFFFFFFF;
    huge.height = 0xFFFFFFFF;
    cases.push_back({"GridBeyondTheLimit",
                     Stream({page, checker, {2, kImmediateHalftone, {1}, 1, Halftone(4, 4, huge, {})}}),
                     kJbig2TooLarge, {}});
    // 512 one-pixel patterns need nine planes: a grid whose cells fit the limit but whose
    // planes together do not.
    Grid wide;
    wide.width = 1 << 20;
    cases.push_back({"PlanesBeyondTheLimit",
                     Stream({page, {1, kPatternDictionary, {}, 1,
                                    PatternDictionary(std::vector<Picture>(512, Picture{"."}))},
                             {2, kImmediateHalftone, {1}, 1, Halftone(4, 4, wide, {})}}),
                     kJbig2TooLarge, {}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Jbig2HalftoneRegions, ::testing::ValuesIn(MakeHalftoneCases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace scryva
