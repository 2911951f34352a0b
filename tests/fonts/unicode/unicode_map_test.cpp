#include "fonts/unicode/unicode_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fonts/unicode/glyph_list.h"
#include "tests/fonts/font_test_document.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

TEST(GlyphListTest, NamesAndEncodingTables) {
  EXPECT_EQ(GlyphListValue("A"), 0x0041);
  EXPECT_EQ(GlyphListValue("AE"), 0x00C6);
  EXPECT_EQ(GlyphListValue("AEacute"), 0x01FC);
  EXPECT_EQ(GlyphListValue("zerosuperior"), 0x2070);
  EXPECT_EQ(GlyphListValue("zeta"), 0x03B6);
  EXPECT_EQ(GlyphListValue("zetb"), 0);
  EXPECT_EQ(GlyphListValue(""), 0);
  EXPECT_GT(GlyphList().size(), 1051u);
  const uint16_t* win = EncodingUnicodeTable("WinAnsiEncoding");
  EXPECT_EQ(win[31], 0);
  EXPECT_EQ(win[127], 0x2022);
  EXPECT_EQ(win[128], 0x20AC);
  EXPECT_EQ(win[160], 0x0020);
  EXPECT_EQ(win[173], 0x002D);
  const uint16_t* roman = EncodingUnicodeTable("MacRomanEncoding");
  EXPECT_EQ(roman[202], 0);
  EXPECT_EQ(roman[219], 0x00A4);
  const uint16_t* expert = EncodingUnicodeTable("MacExpertEncoding");
  EXPECT_EQ(expert[33], 0x0021);
  EXPECT_EQ(expert[48], 0x0030);
  EXPECT_EQ(EncodingUnicodeTable("PDFDocEncoding"), nullptr);
}

// Subset and OpenType producers name glyphs by number or with a variant suffix; the text of
// such glyphs must not vanish.
TEST(GlyphListTest, NumberedAndSuffixedNames) {
  const struct {
    const char* name;
    uint16_t value;
  } cases[] = {
      {"A", 0x0041},          {"one.os", 0x0031},    {"a.sc", 0x0061},
      {"uniFB01", 0xFB01},    {"uni0041.alt", 0x0041}, {"uni00410042", 0x0041},
      {"u1F600", 0},          {"u00E9", 0x00E9},     {"uniD800", 0},
      {"uni004", 0},          {"uniGHIJ", 0},        {".notdef", 0},
      {"zetb.sc", 0},         {"u", 0x0075},         {"uni0000", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphNameValue(c.name), c.value) << c.name;
}

// The Unicode text of `codes` in the map of font object 20, as hexadecimal values ("-" for
// a list's units joined), then "?" when the map is not Unicode.
std::string UnicodeOf(EngineContext& ctx, const std::map<int, std::string>& objects,
                      const std::string& codes,
                      const std::map<int, std::pair<std::string, std::string>>& streams = {}) {
  FontTestDocument doc(ctx, objects, streams);
  FontCache fonts(ctx, FontResources{});
  UnicodeMapCache cache(ctx);
  const CodeMappingHandle map = LookupCachedUnicodeMap(cache, doc.Object(20), fonts);
  EXPECT_EQ(LookupCachedUnicodeMap(cache, doc.Object(20), fonts).Get(), map.Get());
  std::string out;
  const uint8_t* cursor = reinterpret_cast<const uint8_t*>(codes.data());
  const uint8_t* end = cursor + codes.size();
  char text[16];
  while (cursor < end) {
    const CodeMappingResult r = map->Lookup(cursor, end, nullptr);
    if (!out.empty()) out += " ";
    if (r.IsList()) {
      for (const uint32_t* p = r.list_begin; p != r.list_end; ++p) {
        std::snprintf(text, sizeof text, "%s%X", p == r.list_begin ? "" : "-", *p);
        out += text;
      }
    } else {
      std::snprintf(text, sizeof text, "%X", r.value);
      out += text;
    }
  }
  if (!map->IsUnicode()) out += " ?";
  return out;
}

std::string StandardCff() {
  CffFixture fixture;
  const Bytes empty = Cat({CsInt(0), CsOp(14)});
  fixture.glyphs = {{".notdef", 0, empty}, {"A", 0, empty}, {"Euro", 0, empty}};
  fixture.predefined_encoding = 0;
  const Bytes bytes = WriteCff(fixture);
  return std::string(bytes.begin(), bytes.end());
}

std::string Type0(const std::string& encoding, const std::string& ordering) {
  return "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding " + encoding +
         " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /X "
         "/FontDescriptor << /Flags 4 >> /CIDSystemInfo << /Registry (Adobe) /Ordering (" +
         ordering + ") /Supplement 0 >> >>] >>";
}

TEST(UnicodeMapTest, Cases) {
  const std::string to_unicode =
      "1 begincodespacerange <00> <FF> endcodespacerange "
      "2 beginbfchar <41> <0062> <42> <D835DC00> endbfchar";
  const std::map<int, std::pair<std::string, std::string>> streams = {
      {10, {"<< >>", to_unicode}},
      {11, {"<< /Subtype /Type1C >>", StandardCff()}},
      {12, {"<< >>", "1 begincodespacerange <00> <FF> endcodespacerange "
                     "1 begincidrange <41> <42> 1086 endcidrange"}},
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    EXPECT_EQ(UnicodeOf(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                   "/Encoding /WinAnsiEncoding /ToUnicode 10 0 R >>"}},
                        "AB", streams),
              "62 D835-DC00");
    EXPECT_EQ(UnicodeOf(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                   "/Encoding << /Differences [128 /Euro /bullet] >> >>"}},
                        "\x80\x81\x41"),
              "20AC 2022 41");
    EXPECT_EQ(UnicodeOf(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                   "/Encoding << /BaseEncoding /MacRomanEncoding >> >>"}},
                        "\xDB"),
              "A4");
    // No table for PDFDocEncoding: the names of the program's built-in encoding.
    EXPECT_EQ(UnicodeOf(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Test "
                                   "/Encoding /PDFDocEncoding /FirstChar 65 /LastChar 65 "
                                   "/Widths [500] /FontDescriptor << /Flags 32 "
                                   "/FontFile3 11 0 R >> >>"}},
                        "AB", streams),
              "41 42");
    // A font that cannot be drawn: raw codes.
    EXPECT_EQ(UnicodeOf(ctx, {{20, "<< /Type /Font /Subtype /TrueType /BaseFont /Nothing "
                                   "/FirstChar 65 /LastChar 65 /Widths [500] "
                                   "/FontDescriptor << /Flags 4 >> >>"}},
                        "A"),
              "41 ?");
    EXPECT_EQ(UnicodeOf(ctx, {{20, Type0("/Identity-H", "Japan1")}}, std::string("\x03\x4B", 2)),
              "3042");
    EXPECT_EQ(UnicodeOf(ctx, {{20, Type0("/90ms-RKSJ-H", "Japan1")}}, "\x82\xA0"), "3042");
    EXPECT_EQ(UnicodeOf(ctx, {{20, Type0("/Identity-H", "Unknown")}}, "A", streams), "41 ?");
    EXPECT_EQ(UnicodeOf(ctx, {{20, Type0("/KSCms-UHC-H", "Korea1")}}, "A"), "41");
    // A Korean font with an embedded CMap gets the Korea1 -UCS2 map.
    EXPECT_EQ(UnicodeOf(ctx, {{20, Type0("12 0 R", "Korea1")}}, "A", streams), "AC00");
  });
}

TEST(UnicodeMapTest, AUcsMapNamedAsAnEncodingLeavesTheUnicodeTextAlone) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    // Drawn first: the -UCS2 map read with byte units, as encodings are.
    FontTestDocument doc(ctx, {{20, Type0("/Adobe-Japan1-UCS2", "Japan1")}});
    FontCache fonts(ctx, FontResources{});
    EXPECT_TRUE(LookupCachedFont(fonts, doc.Object(20)));
    EXPECT_EQ(UnicodeOf(ctx, {{20, Type0("/Identity-H", "Japan1")}}, std::string("\x03\x4B", 2)),
              "3042");
  });
}

TEST(UnicodeMapTest, MalformedEntriesAreCodeTwo) {
  const std::vector<std::string> fonts = {
      "<< /Type /Font /Subtype /Type1 /Encoding 5 >>",
      "<< /Type /Font /Subtype /Type1 /Encoding << /Differences [1 (x)] >> >>",
      "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>",
      "<< /Type /Font /Subtype /Type0 /Encoding 5 /DescendantFonts [<< >>] >>",
      "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< "
      "/CIDSystemInfo << /Registry (Adobe) >> >>] >>",
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const std::string& font : fonts) {
    SCOPED_TRACE(font);
    RunInEngine(ctx, [&] {
      FontTestDocument doc(ctx, {{20, font}});
      FontCache fonts_cache(ctx, FontResources{});
      UnicodeMapCache cache(ctx);
      EXPECT_RUNTIME_ERROR(ctx, LookupCachedUnicodeMap(cache, doc.Object(20), fonts_cache),
                           kMalformed);
      EXPECT_EQ(cache.Count(), 0u);
    });
  }
}

}  // namespace
}  // namespace scryva::testing
