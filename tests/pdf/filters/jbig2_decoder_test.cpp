// Streams, segments and pages of the JBIG2 decoder: the cases pages are made of, and every
// way a stream can be wrong.

#include "pdf/filters/jbig2/jbig2_decoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/jbig2_status.h"
#include "runtime/try_frame.h"
#include "tests/pdf/filters/jbig2_test_coders.h"
#include "tests/pdf/filters/jbig2_test_stream.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Jbig2SegmentSpec;
using testing::PageInfo;
using testing::RegionInfo;
using testing::Stream;

constexpr uint8_t kPageInformation = 48, kEndOfStripe = 50, kIntermediateGeneric = 36,
                  kImmediateGeneric = 38, kLosslessGeneric = 39, kImmediateRefinement = 42,
                  kProfiles = 52, kExtension = 62;

// Rows of '#' (black) and '.' (white).
using Picture = std::vector<std::string>;

std::vector<std::vector<int>> ToRows(const Picture& picture) {
  std::vector<std::vector<int>> rows;
  for (const std::string& line : picture) {
    rows.emplace_back();
    for (char c : line) rows.back().push_back(c == '#' ? 1 : 0);
  }
  return rows;
}

// An MMR-coded generic region segment's data: region information, flags (MMR), rows.
std::vector<uint8_t> MmrRegion(const Picture& picture, uint32_t x, uint32_t y,
                               uint8_t region_flags = 0) {
  std::vector<uint8_t> data = RegionInfo(static_cast<uint32_t>(picture[0].size()),
                                         static_cast<uint32_t>(picture.size()), x, y,
                                         region_flags);
  data.push_back(0x01);
  const std::vector<uint8_t> rows = testing::MmrEncode(ToRows(picture));
  data.insert(data.end(), rows.begin(), rows.end());
  return data;
}

// A refinement region's data: region information, template 1 without typical prediction, then
// arithmetic-coded data.
std::vector<uint8_t> RefinementRegion(uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                                      uint8_t op = 0) {
  std::vector<uint8_t> data = RegionInfo(width, height, x, y, op);
  data.push_back(0x01);
  for (uint8_t b : {0x3A, 0x91, 0x7F, 0x00, 0x55, 0xC3, 0xFF, 0xAC}) data.push_back(b);
  return data;
}

Picture PagePicture(const Jbig2Bitmap& page) {
  // The decoded page has 1 = white.
  Picture picture;
  for (uint32_t y = 0; y < page.Height(); ++y) {
    picture.emplace_back();
    for (uint32_t x = 0; x < page.Width(); ++x) picture.back() += page.GetPixel(x, y) ? '.' : '#';
  }
  return picture;
}

struct PageCase {
  const char* name;
  std::vector<uint8_t> globals;
  std::vector<uint8_t> page;
  int32_t status;   // the decoder status; 0 for a page
  Picture expected; // with status 0
};

// Test names carry the case; gtest need not print the bytes.
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class Jbig2PageCases : public ::testing::TestWithParam<PageCase> {};

TEST_P(Jbig2PageCases, DecodeAsExpected) {
  const PageCase& c = GetParam();
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  bool page_made = false;
  {
    Jbig2Decoder decoder(ctx, c.globals, c.page);
    const auto error = TryRun(ctx, [&] { decoder.DecodeAll(); });
    if (c.status == 0) {
      EXPECT_FALSE(error.has_value()) << error->domain << " " << error->code;
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(std::string_view(error->domain), kJbig2StatusDomain);
      EXPECT_EQ(error->code, c.status);
    }
    page_made = decoder.FirstPageBitmap() != nullptr;
  }
  // Through the filter's entry a status is runtime code 1 where no page was made; a page that
  // was is kept as far as it got, the status told beside it.
  Jbig2Decoder decoder(ctx, c.globals, c.page);
  const auto error = TryRun(ctx, [&] { decoder.DecodePage(); });
  if (c.status != 0) {
    if (page_made) {
      EXPECT_FALSE(error.has_value());
      EXPECT_EQ(decoder.FailedStatus(), c.status);
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_TRUE(error->IsRuntime(kOutOfRange));
    }
    return;
  }
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(PagePicture(decoder.Page()), c.expected);
  // The rows are packed: (width + 7) / 8 bytes each.
  EXPECT_EQ(decoder.Page().ByteSize(),
            (decoder.Page().Width() + 7) / 8 * static_cast<size_t>(decoder.Page().Height()));
}

std::vector<PageCase> MakePageCases() {
  std::vector<PageCase> cases;
  const std::vector<uint8_t> page_8x4 = PageInfo(8, 4);
  const Picture face = {"#..#", ".##."};

  cases.push_back({"OneImmediateRegion", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateGeneric, {}, 1, MmrRegion(face, 2, 1)}}),
                   0, {"........", "..#..#..", "...##...", "........"}});
  cases.push_back({"DefaultPixelOneWithoutRegions", {},
                   Stream({{0, kPageInformation, {}, 1, PageInfo(8, 2, 0x04)}}), 0,
                   {"########", "########"}});
  cases.push_back({"RegionPartlyOffThePage", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateGeneric, {}, 1, MmrRegion({"######", "######", "######"}, 5, 2)}}),
                   0, {"........", "........", ".....###", ".....###"}});
  cases.push_back({"RegionWhollyOffThePage", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateGeneric, {}, 1, MmrRegion(face, 0xFFFFFF00u, 1)}}),
                   0, {"........", "........", "........", "........"}});
  {
    // Striped page of unknown height: the last end-of-stripe segment (row 4) gives height 5.
    std::vector<uint8_t> end_row;
    testing::PutU32(end_row, 4);
    cases.push_back({"HeightFromEndOfStripe", {},
                     Stream({{0, kPageInformation, {}, 1, PageInfo(8, 0xFFFFFFFF, 0, 0x8000 | 3)},
                             {1, kImmediateGeneric, {}, 1, MmrRegion(face, 0, 0)},
                             {2, kEndOfStripe, {}, 1, std::vector<uint8_t>{0, 0, 0, 1}},
                             {3, kImmediateGeneric, {}, 1, MmrRegion(face, 4, 2)},
                             {4, kEndOfStripe, {}, 1, end_row}}),
                     0, {"#..#....", ".##.....", "....#..#", ".....##.", "........"}});
  }
  cases.push_back({"UnknownHeightWithoutEndOfStripe", {},
                   Stream({{0, kPageInformation, {}, 1, PageInfo(8, 0xFFFFFFFF, 0, 0x8000 | 3)}}),
                   kJbig2BadPage, {}});
  cases.push_back({"UnknownHeightNotStriped", {},
                   Stream({{0, kPageInformation, {}, 1, PageInfo(8, 0xFFFFFFFF)}}),
                   kJbig2UnstripedUnknownHeight, {}});
  cases.push_back({"NoPageInformation", {},
                   Stream({{1, kImmediateGeneric, {}, 1, MmrRegion(face, 0, 0)}}), kJbig2BadPage,
                   {}});
  cases.push_back({"EmptyStream", {}, {}, kJbig2BadPage, {}});
  {
    // Default operator XOR, not overridden: the region's own OR is ignored.
    cases.push_back({"PageDefaultOperator", {},
                     Stream({{0, kPageInformation, {}, 1, PageInfo(4, 2, 0x04 | (2 << 3))},
                             {1, kImmediateGeneric, {}, 1, MmrRegion(face, 0, 0, 0)}}),
                     0, {".##.", "#..#"}});
    cases.push_back({"RegionOperatorOverrides", {},
                     Stream({{0, kPageInformation, {}, 1, PageInfo(4, 2, 0x04 | (2 << 3) | 0x40)},
                             {1, kImmediateGeneric, {}, 1, MmrRegion(face, 0, 0, 1)}}),
                     0, {"#..#", ".##."}});
  }
  {
    // An immediate region of unknown length: the data ends with 00 00 and the row count, which
    // also gives the region's height.
    std::vector<uint8_t> data = RegionInfo(4, 0xFFFFFFFF, 1, 1);
    data.push_back(0x01);
    const std::vector<uint8_t> rows = testing::MmrEncode(ToRows(face), false);
    data.insert(data.end(), rows.begin(), rows.end());
    for (uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x00, 0x02}) data.push_back(b);
    std::vector<uint8_t> page = Stream({{0, kPageInformation, {}, 1, page_8x4}});
    testing::AppendSegment(page, {1, kImmediateGeneric, {}, 1, data, true});
    cases.push_back({"ImmediateRegionOfUnknownLength", {}, page, 0,
                     {"........", ".#..#...", "..##....", "........"}});
    std::vector<uint8_t> unmeasurable = Stream({{0, kPageInformation, {}, 1, page_8x4}});
    testing::AppendSegment(unmeasurable, {1, kImmediateGeneric, {}, 1, RegionInfo(4, 2, 0, 0), true});
    unmeasurable.push_back(0x01);
    unmeasurable.insert(unmeasurable.end(), rows.begin(), rows.end());
    cases.push_back({"UnknownLengthWithoutEndSequence", {}, unmeasurable, kJbig2Truncated, {}});
    std::vector<uint8_t> other = Stream({{0, kPageInformation, {}, 1, page_8x4}});
    testing::AppendSegment(other, {1, kLosslessGeneric, {}, 1, MmrRegion(face, 0, 0), true});
    cases.push_back({"UnknownLengthOnAnotherType", {}, other, kJbig2UnknownLength, {}});
  }
  {
    // A global segment no region uses is not decoded: its data would fail.
    const std::vector<uint8_t> globals =
        Stream({{0, kIntermediateGeneric, {}, 0, std::vector<uint8_t>{1, 2, 3}}});
    cases.push_back({"UnusedGlobalIsNotDecoded", globals,
                     Stream({{1, kPageInformation, {}, 1, PageInfo(4, 2)},
                             {2, kImmediateGeneric, {}, 1, MmrRegion(face, 0, 0)}}),
                     0, face});
    // The same global, used by a refinement, is decoded and fails.
    cases.push_back({"UsedGlobalIsDecoded", globals,
                     Stream({{1, kPageInformation, {}, 1, PageInfo(4, 2)},
                             {2, kImmediateRefinement, {0}, 1, RefinementRegion(4, 2, 0, 0)}}),
                     kJbig2Truncated, {}});
  }
  {
    // A refinement of a region that only the globals hold; without them the reference is
    // missing.
    const std::vector<uint8_t> globals =
        Stream({{0, kIntermediateGeneric, {}, 0, MmrRegion(face, 0, 0)}});
    const std::vector<uint8_t> page =
        Stream({{1, kPageInformation, {}, 1, PageInfo(4, 2)},
                {2, kImmediateRefinement, {0}, 1, RefinementRegion(4, 2, 0, 0)}});
    PageCase with{"RefinementOfAGlobalRegion", globals, page, 0, {}};
    cases.push_back({"RefinementWithoutItsGlobals", {}, page, kJbig2BadReference, {}});
    (void)with;  // its pixels depend on the coded data; checked for success below
  }
  {
    // A file header kept in front of the segments (sequential organisation, with or without
    // a page count) is skipped; the random-access organisation is refused.
    const std::vector<uint8_t> segments =
        Stream({{0, kPageInformation, {}, 1, PageInfo(4, 2)},
                {1, kImmediateGeneric, {}, 1, MmrRegion(face, 0, 0)}});
    const std::vector<uint8_t> id = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> with_count = id;
    with_count.push_back(0x01);
    testing::PutU32(with_count, 1);
    with_count.insert(with_count.end(), segments.begin(), segments.end());
    cases.push_back({"FileHeaderWithPageCount", {}, with_count, 0, face});
    std::vector<uint8_t> without_count = id;
    without_count.push_back(0x03);
    without_count.insert(without_count.end(), segments.begin(), segments.end());
    cases.push_back({"FileHeaderWithoutPageCount", {}, without_count, 0, face});
    std::vector<uint8_t> random_access = id;
    random_access.push_back(0x02);
    random_access.insert(random_access.end(), segments.begin(), segments.end());
    cases.push_back({"FileHeaderOfRandomAccess", {}, random_access, kJbig2Malformed, {}});
  }
  // Faults of the stream's structure.
  cases.push_back({"PageAssociationAboveThePageCount", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateGeneric, {}, 2, MmrRegion(face, 0, 0)}}),
                   kJbig2BadPage, {}});
  cases.push_back({"PageAssociationZero", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateGeneric, {}, 0, MmrRegion(face, 0, 0)}}),
                   kJbig2BadPage, {}});
  cases.push_back({"GlobalWithAPage", Stream({{0, kProfiles, {}, 1, {}}}),
                   Stream({{1, kPageInformation, {}, 1, page_8x4}}), kJbig2BadPage, {}});
  cases.push_back({"MissingReferredSegment", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateRefinement, {7}, 1, RefinementRegion(4, 2, 0, 0)}}),
                   kJbig2BadReference, {}});
  cases.push_back({"ForwardReference", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateRefinement, {2}, 1, RefinementRegion(4, 2, 0, 0)},
                           {2, kIntermediateGeneric, {}, 1, MmrRegion(face, 0, 0)}}),
                   kJbig2BadReference, {}});
  cases.push_back({"RefinementWithTwoReferences", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kIntermediateGeneric, {}, 1, MmrRegion(face, 0, 0)},
                           {2, kIntermediateGeneric, {}, 1, MmrRegion(face, 0, 0)},
                           {3, kImmediateRefinement, {1, 2}, 1, RefinementRegion(4, 2, 0, 0)}}),
                   kJbig2BadPage, {}});
  cases.push_back({"RefinementOfAPageInformation", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4},
                           {1, kImmediateRefinement, {0}, 1, RefinementRegion(4, 2, 0, 0)}}),
                   kJbig2BadReferenceType, {}});
  {
    std::vector<uint8_t> page = Stream({{0, kPageInformation, {}, 1, page_8x4}});
    const std::vector<uint8_t> bad = {0, 0, 0, 1, kProfiles, 5 << 5, 1, 0, 0, 0, 0};
    page.insert(page.end(), bad.begin(), bad.end());
    cases.push_back({"ReferredCountOfFive", {}, page, kJbig2BadReferenceCount, {}});
  }
  cases.push_back({"UnknownSegmentType", {},
                   Stream({{0, kPageInformation, {}, 1, page_8x4}, {1, 13, {}, 1, {}}}),
                   kJbig2UnknownSegmentType, {}});
  {
    const std::vector<uint8_t> whole = Stream({{0, kPageInformation, {}, 1, page_8x4}});
    // A header cut inside its data length field, and data shorter than its length.
    cases.push_back({"TruncatedHeader", {},
                     std::vector<uint8_t>(whole.begin(), whole.begin() + 8), kJbig2Truncated, {}});
    cases.push_back({"TruncatedData", {},
                     std::vector<uint8_t>(whole.begin(), whole.end() - 1), kJbig2Truncated, {}});
    // Region information cut short inside the segment data.
    cases.push_back({"TruncatedRegionInformation", {},
                     Stream({{0, kPageInformation, {}, 1, page_8x4},
                             {1, kImmediateGeneric, {}, 1, RegionInfo(4, 2, 0, 0)}}),
                     kJbig2Truncated, {}});
  }
  // Sizes that overflow or are negative in 32-bit arithmetic.
  cases.push_back({"HugePage", {},
                   Stream({{0, kPageInformation, {}, 1, PageInfo(0x7FFFFFFF, 0x7FFFFFFF)}}),
                   kJbig2TooLarge, {}});
  {
    std::vector<uint8_t> data = RegionInfo(0x80000000u, 2, 0, 0);
    data.push_back(0x01);
    cases.push_back({"NegativeRegionWidth", {},
                     Stream({{0, kPageInformation, {}, 1, page_8x4},
                             {1, kImmediateGeneric, {}, 1, data}}),
                     kJbig2Malformed, {}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Jbig2PageCases, ::testing::ValuesIn(MakePageCases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Jbig2DecoderTest, RefinementOfAGlobalRegionDecodes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> globals =
      Stream({{0, kIntermediateGeneric, {}, 0, MmrRegion({"#..#", ".##."}, 0, 0)}});
  const std::vector<uint8_t> page =
      Stream({{1, kPageInformation, {}, 1, PageInfo(4, 2)},
              {2, kImmediateRefinement, {0}, 1, RefinementRegion(4, 2, 0, 0)}});
  Jbig2Decoder decoder(ctx, globals, page);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodePage());
  EXPECT_TRUE(decoder.GlobalSegment(0).decoded);
}

TEST(Jbig2DecoderTest, UnusedGlobalIsParsedButNotDecoded) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> globals =
      Stream({{0, kIntermediateGeneric, {}, 0, MmrRegion({"#..#"}, 0, 0)}});
  const std::vector<uint8_t> page = Stream({{1, kPageInformation, {}, 1, PageInfo(4, 1)}});
  Jbig2Decoder decoder(ctx, globals, page);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodePage());
  ASSERT_EQ(decoder.GlobalCount(), 1u);
  EXPECT_FALSE(decoder.GlobalSegment(0).decoded);
}

// Two refinements of one intermediate region: the region stays alive for the second (it is
// shared, not handed over to the first), and both see the same pixels.
TEST(Jbig2DecoderTest, RegionReferredTwiceSurvivesItsFirstRefinement) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const Picture face = {"#..##..#", ".##..##."};
  auto page_with = [&](int refinements) {
    std::vector<Jbig2SegmentSpec> segments = {
        {0, kPageInformation, {}, 1, PageInfo(8, 2)},
        {1, kIntermediateGeneric, {}, 1, MmrRegion(face, 0, 0)}};
    for (int i = 0; i < refinements; ++i) {
      segments.push_back({static_cast<uint32_t>(2 + i), kImmediateRefinement, {1}, 1,
                          RefinementRegion(8, 2, 0, 0, 0)});
    }
    return Stream(segments);
  };
  std::vector<uint8_t> one_data = page_with(1), two_data = page_with(2);
  Jbig2Decoder one(ctx, {}, one_data);
  Jbig2Decoder two(ctx, {}, two_data);
  EXPECT_NO_ENGINE_ERROR(ctx, one.DecodePage());
  EXPECT_NO_ENGINE_ERROR(ctx, two.DecodePage());
  // The same refinement ORed twice is the refinement once.
  EXPECT_EQ(PagePicture(one.Page()), PagePicture(two.Page()));
  // Released once its last user is decoded.
  EXPECT_FALSE(two.PageSegment(1).bitmap);
}

// Shared references make the number of paths through the references grow exponentially; the
// walk visits each segment once.
TEST(Jbig2DecoderTest, SharedReferencesAreWalkedOnce) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<Jbig2SegmentSpec> segments = {{0, kPageInformation, {}, 1, PageInfo(8, 2)},
                                            {1, kProfiles, {}, 1, {}},
                                            {2, kProfiles, {1}, 1, {}}};
  for (uint32_t n = 3; n < 200; ++n) segments.push_back({n, kProfiles, {n - 1, n - 2}, 1, {}});
  segments.push_back({200, kExtension, {199, 198}, 1, {}});
  const std::vector<uint8_t> data = Stream(segments);
  Jbig2Decoder decoder(ctx, {}, data);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodePage());
  EXPECT_TRUE(decoder.PageSegment(1).reached);
}

TEST(Jbig2DecoderTest, MemoryShortageIsCodeZero) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> data =
      Stream({{0, kPageInformation, {}, 1, PageInfo(64, 64)},
              {1, kImmediateGeneric, {}, 1, MmrRegion({"#..#", ".##."}, 0, 0)}});
  // Fails each allocation in turn: every failure is code 0 and leaves nothing behind.
  for (int64_t n = 0; n < 12; ++n) {
    const size_t live = engine.heap.LiveBlocks();
    {
      engine.heap.FailAfter(n);
      Jbig2Decoder decoder(ctx, {}, data);
      const auto error = TryRun(ctx, [&] { decoder.DecodePage(); });
      engine.heap.ClearFailures();
      if (error) {
        EXPECT_TRUE(error->IsRuntime(kOutOfMemory)) << n;
      }
    }
    EXPECT_EQ(engine.heap.LiveBlocks(), live) << n;
  }
}

// Every prefix and many mutations of a valid stream end in a page or runtime code 1 (0 for
// memory): never a crash or a read outside the data (the sanitized build checks that).
TEST(Jbig2DecoderTest, TruncatedAndMutatedStreamsFailCleanly) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::vector<uint8_t> data = Stream({{0, kPageInformation, {}, 1, PageInfo(40, 12, 0x40, 0x8000 | 20)},
                                      {1, kIntermediateGeneric, {}, 1, MmrRegion({"#..#..##", ".##..##."}, 3, 1)},
                                      {2, kImmediateRefinement, {1}, 1, RefinementRegion(8, 2, 3, 1, 2)},
                                      {3, kEndOfStripe, {}, 1, {0, 0, 0, 9}}});
  std::vector<uint8_t> generic = RegionInfo(30, 5, 2, 2);
  for (uint8_t b : {0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0x12, 0x9A, 0x44, 0xFF, 0xAC}) {
    generic.push_back(b);
  }
  testing::AppendSegment(data, {4, kImmediateGeneric, {}, 1, generic});
  // Mutated sizes may ask for large bitmaps; a small limit keeps each try quick.
  const Jbig2Limits limits{1 << 20};
  auto decode = [&](const std::vector<uint8_t>& bytes) {
    Jbig2Decoder decoder(ctx, {}, bytes, limits);
    const auto error = TryRun(ctx, [&] { decoder.DecodePage(); });
    if (error) {
      EXPECT_TRUE(error->IsRuntime(kOutOfRange) || error->IsRuntime(kOutOfMemory));
    }
  };
  for (size_t n = 0; n <= data.size(); ++n) {
    decode(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  std::mt19937 random(1);
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> mutated = data;
    for (int k = 0; k < 3; ++k) mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
    decode(mutated);
  }
}

// A stream with every segment type of dictionaries and their regions: a tables segment, a
// Huffman symbol dictionary, an arithmetic text region with refinement, an intermediate text
// region refined by a refinement region, a pattern dictionary and a halftone region.
std::vector<uint8_t> DictionaryStream() {
  testing::HuffmanDictionaryWriter symbols;
  symbols.HeightClass(2, {{"###", "#.."}, {"##", ".#"}});
  symbols.HeightClass(1, {{"#", "#", "#"}});
  symbols.ExportRuns({0, 3});
  testing::ArithTextWriter text(2);
  text.Dt(0);
  text.Dt(1);
  text.Fs(1);
  text.Id(0);
  text.Ds(1);
  text.Id(2);
  text.EndStrip();
  testing::TextFlags flags;
  flags.log_strips = 0;
  std::vector<uint8_t> text_data = testing::TextRegionHeader(8, 5, 2, 1, flags, 2);
  const std::vector<uint8_t> coded = text.Finish();
  text_data.insert(text_data.end(), coded.begin(), coded.end());
  std::vector<uint8_t> patterns = {0x01, 2, 2};
  testing::PutU32(patterns, 1);
  const std::vector<uint8_t> collective = testing::MmrEncode({{1, 0, 0, 1}, {0, 1, 1, 1}}, false);
  patterns.insert(patterns.end(), collective.begin(), collective.end());
  std::vector<uint8_t> halftone = RegionInfo(6, 4, 20, 2);
  halftone.push_back(0x01);
  for (uint32_t v : {3u, 2u, 0u, 0u}) testing::PutU32(halftone, v);
  for (uint8_t b : {0x02, 0x00, 0x00, 0x00}) halftone.push_back(b);
  const std::vector<uint8_t> plane = testing::MmrEncode({{1, 0, 1}, {0, 1, 1}});
  halftone.insert(halftone.end(), plane.begin(), plane.end());
  std::vector<uint8_t> data = Stream(
      {{0, kPageInformation, {}, 1, PageInfo(40, 12)},
       {1, 53, {}, 1, testing::TablesSegment(3, 3, 0, 20, {{1, 3}, {2, 3}, {3, 2}}, 4, 4)},
       {2, 0, {1}, 1, symbols.Data(3, 3)},
       {3, 6, {2}, 1, text_data},
       {4, 4, {2}, 1, text_data},
       {5, kImmediateRefinement, {4}, 1, RefinementRegion(8, 5, 2, 1)},
       {6, 16, {}, 1, patterns},
       {7, 22, {6}, 1, halftone}});
  return data;
}

TEST(Jbig2DecoderTest, DictionaryStreamDecodes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> data = DictionaryStream();
  Jbig2Decoder decoder(ctx, {}, data);
  EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodePage());
}

// Every prefix and many mutations of the stream above end in a page or runtime code 1 (0 for
// memory): never a crash, a hang or a read outside the data.
TEST(Jbig2DecoderTest, TruncatedAndMutatedDictionaryStreamsFailCleanly) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> data = DictionaryStream();
  const Jbig2Limits limits{1 << 20};
  auto decode = [&](const std::vector<uint8_t>& bytes) {
    Jbig2Decoder decoder(ctx, {}, bytes, limits);
    const auto error = TryRun(ctx, [&] { decoder.DecodePage(); });
    if (error) {
      EXPECT_TRUE(error->IsRuntime(kOutOfRange) || error->IsRuntime(kOutOfMemory));
    }
  };
  for (size_t n = 0; n <= data.size(); ++n) {
    decode(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> mutated = data;
    for (int k = 0; k < 3; ++k) mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
    decode(mutated);
  }
}

TEST(Jbig2DecoderTest, MemoryShortageInDictionariesIsCodeZero) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::vector<uint8_t> data = DictionaryStream();
  const int64_t before = engine.heap.CallCount();
  {
    Jbig2Decoder decoder(ctx, {}, data);
    EXPECT_NO_ENGINE_ERROR(ctx, decoder.DecodePage());
  }
  const int64_t allocations = engine.heap.CallCount() - before;
  // Fails each allocation in turn: every failure is code 0 and leaves nothing behind.
  for (int64_t n = 0; n <= allocations; ++n) {
    const size_t live = engine.heap.LiveBlocks();
    {
      engine.heap.FailAfter(n);
      Jbig2Decoder decoder(ctx, {}, data);
      const auto error = TryRun(ctx, [&] { decoder.DecodePage(); });
      engine.heap.ClearFailures();
      if (error) {
        EXPECT_TRUE(error->IsRuntime(kOutOfMemory)) << n;
      }
    }
    EXPECT_EQ(engine.heap.LiveBlocks(), live) << n;
  }
}

}  // namespace
}  // namespace scryva
