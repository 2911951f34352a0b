#include "content/resources/parsed_ext_gstate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/resources/blend_intent_names.h"
#include "content/resources/packed_ext_gstate.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/arena.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class ParsedExtGStateTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Parses `dictionary` (object 5 of a small document); the error code, or -1.
  int Parse(const std::string& dictionary, ParsedExtGState& out) {
    int code = -1;
    RunInEngine(ctx(), [&] {
      testing::PageSpec spec;
      spec.objects[5] = dictionary;
      spec.objects[6] = "<< /Type /Font >>";
      testing::ContentTestDocument document(ctx(), spec);
      const PdfObject object = document.Document().GetObject(PdfReference{5, 0});
      const auto error = testing::CaptureError(ctx(), [&] { ReadExtGState(out, arena, object); });
      if (error) code = error->code;
    });
    return code;
  }

  testing::TestEngine engine;
  Arena arena{engine.Context(), 4096, 1024};
};

TEST_F(ParsedExtGStateTest, ReadsEveryEntry) {
  ParsedExtGState state;
  ASSERT_EQ(Parse("<< /LW 2.5 /LC 1 /LJ 2 /ML 4 /D [[3 1] 2] /AIS true /ca 0.5 /CA 1 "
                  "/Font [6 0 R 12] /TK false /BM /Multiply /RI /Saturation /SMask << /S /Alpha >> >>",
                  state),
            -1);
  EXPECT_TRUE(state.has_line_width);
  EXPECT_EQ(state.line_width, 0x27FFF);  // 2.5 as the lexer truncates it
  EXPECT_EQ(state.line_cap, 1);
  EXPECT_EQ(state.line_join, 2);
  EXPECT_EQ(state.miter_limit, 4 * kFixedOne);
  ASSERT_EQ(state.dash_count, 2u);
  EXPECT_EQ(state.dash_array[0], 3 * kFixedOne);
  EXPECT_EQ(state.dash_array[1], kFixedOne);
  EXPECT_EQ(state.dash_phase, 2 * kFixedOne);
  EXPECT_TRUE(state.has_alpha_is_shape && state.alpha_is_shape);
  EXPECT_TRUE(state.has_fill_alpha);
  EXPECT_EQ(state.stroke_alpha, kFixedOne);
  EXPECT_TRUE(state.has_font);
  EXPECT_EQ(state.font, (PdfReference{6, 0}));
  EXPECT_EQ(state.font_size, 12 * kFixedOne);
  EXPECT_NE(state.font_document, nullptr);
  EXPECT_TRUE(state.has_text_knockout && !state.text_knockout);
  EXPECT_EQ(state.blend_mode, kBlendMultiply);
  EXPECT_EQ(state.rendering_intent, kIntentSaturationNumber);
  EXPECT_TRUE(state.has_soft_mask);
  EXPECT_FALSE(state.has_fill_overprint || state.has_stroke_overprint);
}

TEST_F(ParsedExtGStateTest, AbsentEntriesKeepTheirFlagsClear) {
  ParsedExtGState state;
  ASSERT_EQ(Parse("<< /Type /ExtGState >>", state), -1);
  EXPECT_FALSE(state.has_line_width || state.has_line_cap || state.has_dash ||
               state.has_blend_mode || state.has_rendering_intent || state.has_font ||
               state.has_soft_mask);
  EXPECT_EQ(state.rendering_intent, kIntentRelativeColorimetricNumber);
}

// Overprints, blend-mode arrays, dashes, soft masks, and the checks of line styles.
TEST_F(ParsedExtGStateTest, EntryRules) {
  struct Row {
    const char* dictionary;
    int error;  // -1: none
    int blend_mode;
    int fill_overprint;  // -1: not set
    int stroke_overprint;
    size_t dash_count;
  };
  static const Row kRows[] = {
      {"<< /BM [/Foo /Screen] >>", -1, kBlendScreen, -1, -1, 0},
      {"<< /BM /Foo >>", -1, kBlendNormal, -1, -1, 0},
      {"<< /BM [/Foo] >>", -1, kBlendNormal, -1, -1, 0},
      {"<< /BM /Exclusion >>", -1, kBlendExclusion, -1, -1, 0},
      {"<< /BM 3 >>", 2, 0, -1, -1, 0},
      {"<< /D [[] 0] >>", -1, 0, -1, -1, 0},
      {"<< /D [[0 0] 0] >>", 2, 0, -1, -1, 0},
      {"<< /D [[3 -1] 0] >>", 2, 0, -1, -1, 0},
      {"<< /D [[2 0 1] 0] >>", -1, 0, -1, -1, 3},
      {"<< /D [3 0] >>", 2, 0, -1, -1, 0},
      {"<< /D 3 >>", 2, 0, -1, -1, 0},
      {"<< /OP true >>", -1, 0, 1, 1, 0},
      {"<< /op false /OP true >>", -1, 0, 0, 1, 0},
      {"<< /op true >>", -1, 0, 1, -1, 0},
      {"<< /SMask /None >>", -1, 0, -1, -1, 0},
      {"<< /SMask /Luminosity >>", 2, 0, -1, -1, 0},
      {"<< /SMask 1 >>", 2, 0, -1, -1, 0},
      // The stroker indexes its tables with cap and join: they are checked as J and j are.
      {"<< /LC 3 >>", 2, 0, -1, -1, 0},
      {"<< /LJ -1 >>", 2, 0, -1, -1, 0},
      {"<< /LC 1.0 >>", 2, 0, -1, -1, 0},
      {"<< /LW -1 >>", 2, 0, -1, -1, 0},
      {"<< /LW 0 >>", -1, 0, -1, -1, 0},
      {"<< /CA /Half >>", 2, 0, -1, -1, 0},
      {"<< /Font [6 0 R] >>", 2, 0, -1, -1, 0},
      {"<< /Font [/F1 12] >>", 2, 0, -1, -1, 0},
      {"<< /RI 1 >>", 2, 0, -1, -1, 0},
  };
  for (const Row& row : kRows) {
    ParsedExtGState state;
    EXPECT_EQ(Parse(row.dictionary, state), row.error) << row.dictionary;
    if (row.error != -1) continue;
    EXPECT_EQ(state.blend_mode, row.blend_mode) << row.dictionary;
    EXPECT_EQ(state.has_fill_overprint ? int{state.fill_overprint} : -1, row.fill_overprint)
        << row.dictionary;
    EXPECT_EQ(state.has_stroke_overprint ? int{state.stroke_overprint} : -1, row.stroke_overprint)
        << row.dictionary;
    EXPECT_EQ(state.dash_count, row.dash_count) << row.dictionary;
  }
}

// Every field, the values of absent entries too: a replay hands consumers the unpacked record.
void ExpectSameState(const ParsedExtGState& a, const ParsedExtGState& b) {
  EXPECT_EQ(a.has_line_width, b.has_line_width);
  EXPECT_EQ(a.line_width, b.line_width);
  EXPECT_EQ(a.has_line_cap, b.has_line_cap);
  EXPECT_EQ(a.line_cap, b.line_cap);
  EXPECT_EQ(a.has_line_join, b.has_line_join);
  EXPECT_EQ(a.line_join, b.line_join);
  EXPECT_EQ(a.has_miter_limit, b.has_miter_limit);
  EXPECT_EQ(a.miter_limit, b.miter_limit);
  EXPECT_EQ(a.has_dash, b.has_dash);
  EXPECT_EQ(a.dash_phase, b.dash_phase);
  EXPECT_EQ(a.dash_count, b.dash_count);
  EXPECT_EQ(a.dash_array, b.dash_array);
  EXPECT_EQ(a.has_alpha_is_shape, b.has_alpha_is_shape);
  EXPECT_EQ(a.alpha_is_shape, b.alpha_is_shape);
  EXPECT_EQ(a.has_fill_alpha, b.has_fill_alpha);
  EXPECT_EQ(a.fill_alpha, b.fill_alpha);
  EXPECT_EQ(a.has_stroke_alpha, b.has_stroke_alpha);
  EXPECT_EQ(a.stroke_alpha, b.stroke_alpha);
  EXPECT_EQ(a.has_font, b.has_font);
  EXPECT_EQ(a.font, b.font);
  EXPECT_EQ(a.font_document, b.font_document);
  EXPECT_EQ(a.font_size, b.font_size);
  EXPECT_EQ(a.has_text_knockout, b.has_text_knockout);
  EXPECT_EQ(a.text_knockout, b.text_knockout);
  EXPECT_EQ(a.has_blend_mode, b.has_blend_mode);
  EXPECT_EQ(a.blend_mode, b.blend_mode);
  EXPECT_EQ(a.has_stroke_overprint, b.has_stroke_overprint);
  EXPECT_EQ(a.stroke_overprint, b.stroke_overprint);
  EXPECT_EQ(a.has_fill_overprint, b.has_fill_overprint);
  EXPECT_EQ(a.fill_overprint, b.fill_overprint);
  EXPECT_EQ(a.has_rendering_intent, b.has_rendering_intent);
  EXPECT_EQ(a.rendering_intent, b.rendering_intent);
  EXPECT_EQ(a.has_soft_mask, b.has_soft_mask);
}

// A state packs to a header and a word per value it sets, and unpacks to what was parsed.
TEST(PackedExtGStateTest, UnpacksToTheParsedStateInAFewWords) {
  struct Row {
    const char* dictionary;
    size_t words;
  };
  static const Row kRows[] = {
      {"<< >>", 1},
      {"<< /CA 0.5 >>", 2},
      {"<< /CA 0.25 /ca 0.75 /LW 3 >>", 4},
      {"<< /LC 2 /LJ 1 /ML 7 /AIS false /TK false /BM /Screen /RI /Perceptual >>", 8},
      {"<< /D [[2 0 1] 3] >>", 5},
      {"<< /OP true >>", 3},
      {"<< /op false /OP true >>", 3},
      {"<< /SMask << /S /Alpha >> >>", 1},
      {"<< /Font [6 0 R 12] >>", 6},
      {"<< /LW 2.5 /LC 1 /LJ 2 /ML 4 /D [[3 1] 2] /AIS true /ca 0.5 /CA 1 /Font [6 0 R 12] "
       "/TK false /BM /Multiply /op true /OP false /RI /Saturation /SMask << /S /Alpha >> >>",
       kMaxPackedExtGStateWords},
  };
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Arena arena(ctx, 4096, 1024);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.dictionary);
    RunInEngine(ctx, [&] {
      testing::PageSpec spec;
      spec.objects[5] = row.dictionary;
      spec.objects[6] = "<< /Type /Font >>";
      testing::ContentTestDocument document(ctx, spec);
      ParsedExtGState parsed;
      ReadExtGState(parsed, arena, document.Document().GetObject(PdfReference{5, 0}));
      uint32_t packed[kMaxPackedExtGStateWords + 1] = {};
      PackExtGState(parsed, packed);
      EXPECT_EQ(PackedExtGStateWords(parsed), row.words);
      EXPECT_EQ(PackedExtGStateLength(packed), row.words);
      ExpectSameState(UnpackExtGState(packed), parsed);
    });
  }
}

TEST(BlendIntentNamesTest, NamesAndNumbers) {
  static const char* const kModes[] = {"Normal",    "Multiply",  "Screen",     "Overlay",
                                       "Darken",    "Lighten",   "ColorDodge", "ColorBurn",
                                       "HardLight", "SoftLight", "Difference", "Exclusion"};
  for (int32_t i = 0; i < 12; ++i) {
    int32_t mode = -1;
    EXPECT_TRUE(BlendModeFromName(kModes[i], mode));
    EXPECT_EQ(mode, i);
  }
  int32_t mode = 5;
  EXPECT_FALSE(BlendModeFromName("Compatible", mode));
  EXPECT_EQ(mode, kBlendNormal);
  EXPECT_FALSE(BlendModeFromName("multiply", mode));
  EXPECT_EQ(RenderingIntentFromName("Perceptual"), 0);
  EXPECT_EQ(RenderingIntentFromName("RelativeColorimetric"), 1);
  EXPECT_EQ(RenderingIntentFromName("Saturation"), 2);
  EXPECT_EQ(RenderingIntentFromName("AbsoluteColorimetric"), 3);
  EXPECT_EQ(RenderingIntentFromName("Unknown"), 1);
}

}  // namespace
}  // namespace scryva
