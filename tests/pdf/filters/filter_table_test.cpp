#include "pdf/filters/filter_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/memory_provider.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(FilterTableTest, BothTablesListTheSameNamesInTheSameOrder) {
  const std::vector<std::pair<std::string, bool>> expected = {
      {"ASCIIHexDecode", false}, {"AHx", true}, {"ASCII85Decode", false}, {"A85", true},
      {"DCTDecode", false},      {"DCT", true}, {"CCITTFaxDecode", false}, {"CCF", true},
      {"LZWDecode", false},      {"LZW", true}, {"FlateDecode", false},    {"Fl", true},
      {"RunLengthDecode", false}, {"RL", true}, {"JBIG2Decode", false},
  };
  for (auto table : {FilterTable(), InlineFilterTable()}) {
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(table[i].name, expected[i].first);
      EXPECT_EQ(table[i].abbreviation, expected[i].second);
    }
  }
  for (size_t i = 0; i + 1 < expected.size(); ++i) {
    EXPECT_EQ(FilterTable()[i].factory, InlineFilterTable()[i].factory);
  }
  EXPECT_NE(FilterTable().back().factory, InlineFilterTable().back().factory);
}

TEST(FilterTableTest, ShortNamesAreFoundOnlyWhenAllowed) {
  EXPECT_EQ(FindFilterByName("FlateDecode", false), &FilterTable()[10]);
  EXPECT_EQ(FindFilterByName("FlateDecode", true), &FilterTable()[10]);
  EXPECT_EQ(FindFilterByName("Fl", false), nullptr);
  EXPECT_EQ(FindFilterByName("Fl", true), &FilterTable()[11]);
  EXPECT_EQ(FindInlineFilterByName("RL", true), &InlineFilterTable()[13]);
  EXPECT_EQ(FindFilterByName("Crypt", true), nullptr);
  EXPECT_EQ(FindFilterByName("flatedecode", true), nullptr);
  EXPECT_EQ(FindFilterByName("", true), nullptr);
  EXPECT_EQ(FindInlineFilterByName("JBIG2", true), nullptr);
}

TEST(FilterTableTest, InlineJbig2IsRefused) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ProviderHandle provider = testing::MakeMemoryProvider(ctx, {1, 2, 3});
  EXPECT_RUNTIME_ERROR(ctx,
                       FindInlineFilterByName("JBIG2Decode", true)
                           ->factory(ctx, provider, DecodeParms(ctx), true, nullptr),
                       kMalformed);
}

TEST(DecodeParmsTest, PredictorKeysAndDefaults) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::ObjectTable table;
  table.Add(1, "12");
  auto read = [&](const char* text, bool abbreviations) {
    return ReadPredictorParameters(DecodeParms::FromObject(table.Parse(ctx, text)), abbreviations);
  };
  testing::RunInEngine(ctx, [&] {
    PredictorParameters p = read("null", false);
    EXPECT_EQ(p.predictor, 1);
    EXPECT_EQ(p.columns, 1);
    EXPECT_EQ(p.bits_per_component, 8);
    EXPECT_EQ(p.colors, 1);
    // Without a predictor nothing else is read, whatever its type.
    p = read("<< /Columns /x >>", false);
    EXPECT_EQ(p.predictor, 1);
    p = read("<< /Predictor 1 0 R /Columns 7 /Colors 3 /BitsPerComponent 4 >>", false);
    EXPECT_EQ(p.predictor, 12);
    EXPECT_EQ(p.columns, 7);
    EXPECT_EQ(p.colors, 3);
    EXPECT_EQ(p.bits_per_component, 4);
    EXPECT_EQ(read("<< /Predictor 2 /BPC 16 >>", true).bits_per_component, 16);
    EXPECT_EQ(read("<< /Predictor 2 /BPC 16 >>", false).bits_per_component, 8);
    EXPECT_EQ(ReadLzwParameters(DecodeParms::FromObject(table.Parse(ctx, "<< /EarlyChange 0 >>")))
                  .early_change,
              0);
    EXPECT_EQ(ReadLzwParameters(DecodeParms(ctx)).early_change, 1);
  });
  EXPECT_RUNTIME_ERROR(ctx, read("<< /Predictor 12 /Columns 2.0 >>", false), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx, read("[/Predictor 12]", false), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx, read("<< /Predictor 99999999999 >>", false), kMalformed);
}

}  // namespace
}  // namespace scryva
