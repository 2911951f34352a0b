#include "fonts/cmap/cmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fonts/cmap/cmap_test_support.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

constexpr char kTwoByteSpace[] =
    "2 begincodespacerange <00> <7F> <8140> <9FFC> endcodespacerange\n";

struct LookupCase {
  const char* what;
  std::string text;
  uint32_t width;
  std::vector<uint8_t> code;
  std::string expected;
};

TEST(CMapTest, LookupCases) {
  const std::vector<LookupCase> cases = {
      {"one byte outside every codespace: default, one byte", kTwoByteSpace, 0, {0xA0, 0x41},
       "0/1"},
      {"unmapped two-byte code in a codespace: both bytes", kTwoByteSpace, 0, {0x81, 0x41, 0x20},
       "0/2"},
      {"an unmapped code cut short consumes what is left", kTwoByteSpace, 0, {0x81}, "0/1"},
      {"a mapped one-byte 32 reports the space flag",
       std::string(kTwoByteSpace) + "1 begincidchar <20> 5 endcidchar", 0, {0x20}, "5/1 sp"},
      {"a two-byte code ending in 32 does not",
       std::string(kTwoByteSpace) + "1 begincidchar <8120> 7 endcidchar", 0, {0x81, 0x20},
       "7/2"},
      {"a range is a box: 8140 is the first code",
       "1 begincidrange <8140> <8243> 100 endcidrange", 0, {0x81, 0x40}, "64/2"},
      {"a range is a box: 8143 ends the first row",
       "1 begincidrange <8140> <8243> 100 endcidrange", 0, {0x81, 0x43}, "67/2"},
      {"a range is a box: 8240 continues after 8143",
       "1 begincidrange <8140> <8243> 100 endcidrange", 0, {0x82, 0x40}, "68/2"},
      {"a range is a box: 8144 is outside",
       "1 begincidrange <8140> <8243> 100 endcidrange", 0, {0x81, 0x44}, "0/2"},
      {"bfrange to a two-byte string counts up",
       "1 beginbfrange <01> <05> <0041> endbfrange", 2, {0x03}, "43/1"},
      {"bfrange to four bytes gives lists whose last unit counts up",
       "1 beginbfrange <01> <05> <00410042> endbfrange", 2, {0x03}, "[41 44]/1"},
      {"bfrange with an array takes its strings in order",
       "1 beginbfrange <01> <03> [<0061> <00620063>] endbfrange", 2, {0x02}, "[62 63]/1"},
      {"bfrange with an array stops where its strings end",
       "1 beginbfrange <01> <03> [<0061> <0062>] endbfrange", 2, {0x03}, "0/1"},
      {"an empty destination is an empty list", "1 beginbfchar <01> <> endbfchar", 2, {0x01},
       "0/1"},
      {"in a drawing CMap strings are cut into bytes", "1 beginbfchar <01> <0102> endbfchar",
       0, {0x01}, "[1 2]/1"},
      {"notdefrange gives every code one value",
       "1 beginnotdefrange <10> <1F> 3 endnotdefrange", 0, {0x1E}, "3/1"},
      {"a later definition wins",
       "1 begincidrange <00> <FF> 10 endcidrange 1 begincidchar <05> 99 endcidchar", 0, {0x05},
       "63/1"},
      {"an unknown keyword clears the stack and parsing goes on",
       "<01> 5 bogus 1 begincidchar <02> 6 endcidchar", 0, {0x02}, "6/1"},
      {"a second codespace range at a node splits it into children",
       "2 begincodespacerange <0000> <D7FF> <E000> <FFFF> endcodespacerange", 0, {0xE1, 0x00},
       "0/2"},
      {"the second range's bytes stay one code each",
       "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange "
       "1 begincodespacerange <E040> <FCFC> endcodespacerange", 0, {0xE0, 0x41}, "0/2"},
      {"usecmap adds a built-in CMap beneath the text's own codes",
       "/90ms-RKSJ-H usecmap 1 begincidchar <8140> 9 endcidchar", 0, {0x82, 0xA0}, "34B/2"},
      {"and the text's own definitions win",
       "/90ms-RKSJ-H usecmap 1 begincidchar <8140> 9 endcidchar", 0, {0x81, 0x40}, "9/2"},
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunInEngine(ctx, [&] {
      for (const size_t block : {size_t{4096}, size_t{3}}) {
        CMapHandle cmap = CMapFromText(ctx, c.text, c.width, block);
        EXPECT_EQ(DescribeLookup(*cmap, c.code), c.expected);
      }
    });
  }
}

TEST(CMapTest, WModeSetsTheVerticalFlag) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    EXPECT_TRUE(CMapFromText(ctx, "/WMode 1 def", 0)->IsVertical());
    EXPECT_FALSE(CMapFromText(ctx, "/WMode 0 def", 0)->IsVertical());
    EXPECT_FALSE(CMapFromText(ctx, "", 0)->IsVertical());
  });
}

TEST(CMapTest, MalformedTextIsCodeTwo) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"odd codespace operands", "1 begincodespacerange <00> endcodespacerange"},
      {"codespace low above high", "1 begincodespacerange <20> <10> endcodespacerange"},
      {"a five-byte source", "1 begincidchar <0102030405> 1 endcidchar"},
      {"an empty source", "1 begincidchar <> 1 endcidchar"},
      {"bfchar to a number", "1 beginbfchar <01> 5 endbfchar"},
      {"bfrange operands not in threes", "1 beginbfrange <01> <02> endbfrange"},
      {"a count that is not an integer", "/x begincidrange"},
      {"cidchar popping an empty stack", "2 begincidchar <01> 1 endcidchar"},
      {"a CID that is not an integer", "1 begincidchar <01> /x endcidchar"},
      {"a non-name usecmap", "(H) usecmap"},
      {"an unknown usecmap name", "/NoSuchCMap usecmap"},
      {"a non-integer WMode", "/WMode /x def"},
      {"a destination that is not whole units", "1 beginbfchar <01> <0001020304> endbfchar"},
      {"a four-byte codespace asking for 2^24 nodes",
       "2 begincodespacerange <00000000> <FFFFFFFF> <00000000> <FFFFFFFF> endcodespacerange"},
      {"a four-byte range box asking for 2^16 nodes",
       "1 begincidrange <00000000> <FFFFFFFF> 0 endcidrange"},
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const auto& malformed : cases) {
    SCOPED_TRACE(malformed.first);
    EXPECT_ENGINE_ERROR(ctx, CMapFromText(ctx, malformed.second, 2), "velantria_runtime",
                        kMalformed);
  }
}

TEST(CMapTest, NodeCountStaysBounded) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    // A four-byte box with two free bytes: one node per prefix, far below the bound that
    // three free bytes would pass.
    CMapHandle cmap = CMapFromText(ctx, "1 begincidrange <01020000> <0102FFFF> 0 endcidrange", 0);
    EXPECT_EQ(cmap->NodeCount(), 1u + 1u + 1u + 256u);
    const std::vector<uint8_t> code = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(DescribeLookup(*cmap, code), "304/4");
  });
}

}  // namespace
}  // namespace scryva::testing
