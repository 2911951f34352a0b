// A page draws on past a malformed operator: each fixture below holds one malformed form
// followed by a blue square that must be drawn, and the page notifies the kind once.

#include <gtest/gtest.h>

#include <string>

#include "content/operators/content_operator_sink.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RenderedPage;
using testing::Rgb;

constexpr Rgb kBlue{0, 0, 255};
constexpr char kSquare[] = " 0 0 1 rg 60 10 30 30 re f";

struct Fixture {
  const char* name;
  const char* content;  // the malformed part, before the square
  uint32_t kind;        // the notice's kind
};

// One fixture per malformed form; the resources hold /Im0, /G0 and /CS0 but none of the names
// the fixtures miss.
constexpr Fixture kFixtures[] = {
    {"negative line width", "0 0 0 RG -3 w 10 50 m 50 50 l S", kMalformedOperands},
    {"flatness out of range", "-1 i 10 50 m 50 90 l S", kMalformedOperands},
    {"line cap outside 0..2", "10 w 5 J 10 50 m 50 50 l S", kMalformedOperands},
    {"line join outside 0..2", "10 w -1 j 10 50 m 30 80 l 50 50 l S", kMalformedOperands},
    {"Tm outside BT", "1 0 0 1 10 60 Tm", kMalformedPlacement},
    {"text shown outside BT", "1 0 0 1 10 60 Tm (AB) Tj", kMalformedPlacement},
    {"ET outside BT", "ET", kMalformedPlacement},
    {"BT inside BT", "BT 10 60 Td BT 1 2 Td ET", kMalformedPlacement},
    {"path operator in a text object", "BT 10 10 m ET", kMalformedPlacement},
    {"Q without q", "Q", kMalformedPlacement},
    {"EMC without BMC", "EMC", kMalformedPlacement},
    {"colour with too few operands", "0.5 rg", kMalformedOperands},
    {"SCN with no operands", "/DeviceRGB CS SCN", kMalformedOperands},
    {"colour space not in the resources", "/Nope cs 1 0 0 sc", kMalformedResource},
    {"XObject not in the resources", "/Nope Do", kMalformedResource},
    {"ExtGState not in the resources", "/Nope gs", kMalformedResource},
    {"operand of the wrong type", "/A w (x) 1 2 m", kMalformedOperands},
    {"dash array with a negative element", "[3 -1] 0 d", kMalformedOperands},
    {"text render mode out of range", "9 Tr", kMalformedOperands},
    {"unknown operator", "1 2 foo", kMalformedUnknown},
};

class MalformedOperatorTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  static testing::PageSpec Page(const std::string& content) {
    testing::PageSpec spec;
    spec.content = content;
    spec.resources =
        "<< /XObject << /Im0 5 0 R >> /ExtGState << /G0 << /LW 2 >> >>"
        " /ColorSpace << /CS0 /DeviceRGB >> >>";
    spec.streams[5] = {"<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                       "/ColorSpace /DeviceGray >>",
                       "x"};
    return spec;
  }

  testing::TestEngine engine;
};

TEST_F(MalformedOperatorTest, EachFormDrawsOnWithOneNotice) {
  for (const Fixture& f : kFixtures) {
    const RenderedPage page(ctx(), Page(std::string(f.content) + kSquare));
    EXPECT_FALSE(page.error.has_value()) << f.name;
    EXPECT_EQ(page.User(75, 25), kBlue) << f.name;
    EXPECT_EQ(page.notifier.counts[kNoticeMalformedOperatorsGroup], 1) << f.name;
    EXPECT_EQ(page.notifier.last_malformed_kind, static_cast<int32_t>(f.kind)) << f.name;
  }
}

// The same form many times, on the page and in a form: one notice for the page.
TEST_F(MalformedOperatorTest, OneNoticePerKindPerPage) {
  testing::PageSpec spec = Page("1 2 foo /Nope Do 3 4 foo /Fm0 Do 5 bar" + std::string(kSquare));
  spec.resources = "<< /XObject << /Fm0 6 0 R >> >>";
  spec.streams[6] = {"<< /Subtype /Form /BBox [0 0 100 100] >>",
                     "1 foo 0 1 0 rg 10 10 20 20 re f /Nope Do"};
  const RenderedPage page(ctx(), spec);
  EXPECT_FALSE(page.error.has_value());
  EXPECT_EQ(page.User(75, 25), kBlue);
  EXPECT_EQ(page.User(15, 15), (Rgb{0, 255, 0}));
  // Unknown operators and a missing resource: two kinds, each once.
  EXPECT_EQ(page.notifier.counts[kNoticeMalformedOperatorsGroup], 2);
}

// Pattern cells are recorded by the same rule: the cell draws on past its malformed operator.
TEST_F(MalformedOperatorTest, PatternCellDrawsOn) {
  testing::PageSpec spec;
  spec.resources = "<< /Pattern << /P0 5 0 R >> >>";
  spec.streams[5] = {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] "
                     "/XStep 20 /YStep 20 >>",
                     "0.5 rg 1 2 foo 0 0 1 rg 0 0 20 20 re f"};
  spec.content = "/Pattern cs /P0 scn 0 0 100 100 re f";
  const RenderedPage page(ctx(), spec);
  EXPECT_FALSE(page.error.has_value());
  EXPECT_EQ(page.User(50, 50), kBlue);
  EXPECT_EQ(page.notifier.counts[kNoticeMalformedOperatorsGroup], 2);
}

// Text shown before any Tf has no font to be drawn with: it is left out and notified.
TEST_F(MalformedOperatorTest, TextWithoutAFontIsLeftOut) {
  testing::RenderedPageOptions options;
  options.font_cache = true;
  const RenderedPage page(ctx(), Page(std::string("BT 10 60 Td (AB) Tj ET") + kSquare), options);
  EXPECT_FALSE(page.error.has_value());
  EXPECT_EQ(page.User(75, 25), kBlue);
  EXPECT_EQ(page.notifier.counts[kNoticeText.b], 1);
}

// Inline images whose dictionaries cannot describe them, keys given both abbreviated and in
// full among them: the image is left out with a notice, its data end at the first EI that
// stands alone, and the page draws on.
TEST_F(MalformedOperatorTest, InlineImageWithAnUnreadableDictionaryIsLeftOut) {
  const char* const kImages[] = {
      "BI /W /2 /H 2 /BPC 8 /CS /G ID abcd EI",
      "BI /W 2 /Width /2 /H 2 /BPC 8 /CS /G ID abcd EI",
      "BI /W 2 /H 2 /BPC /8 /CS /G ID abcd EI",
      "BI /W 2 /H 2 /BPC 8 /BitsPerComponent /8 /CS /G ID abcd EI",
      "BI /W 2 /H 2 /IM /true ID ab EI",
      "BI /W 2 /H 2 /IM true /ImageMask /true ID ab EI",
      "BI /W 2 /H 2 /BPC 8 /CS /G /D [/1 /0] ID abcd EI",
      "BI /W 2 /H 2 /BPC 8 /CS /G /D [0 1] /Decode 1 ID abcd EI",
      "BI /W 2 /H 2 /BPC 8 /CS /Nope ID abcd EI",
      "BI /W 2 /H 2 /BPC 8 ID abcd EI",
      "BI /W 0 /H 2 /BPC 8 /CS /G ID EI",
      "BI /W 2 /H 2 /BPC 8 /CS /G /F /AHx /Filter /Nope ID 61626364> EI",
      "BI /W 2 /H 2 /BPC 8 /CS /G /F /Fl /DP << /Predictor /x >> ID xyz EI",
      // Data that hold E and I inside other bytes.
      "BI /W /4 /H 1 /BPC 8 /CS /G ID xEIx EIx EI",
  };
  for (const char* image : kImages) {
    SCOPED_TRACE(image);
    const RenderedPage page(ctx(), Page(std::string("q 40 0 0 40 10 50 cm ") + image + " Q" + kSquare));
    EXPECT_FALSE(page.error.has_value());
    EXPECT_EQ(page.User(75, 25), kBlue);
    EXPECT_TRUE(RenderedPage::IsWhite(page.User(30, 70)));
    EXPECT_EQ(page.notifier.counts[kNoticeImage.b], 1);
    EXPECT_EQ(page.notifier.counts[kNoticeMalformedOperatorsGroup], 0);
  }
}

// Sizes and depths written as reals are read as their whole parts, as the references read
// them: the image draws.
TEST_F(MalformedOperatorTest, InlineImageSizesWrittenAsRealsDraw) {
  static constexpr char kImage[] =
      "q 40 0 0 40 10 50 cm BI /W 2.0 /H 1.0 /BPC 8.0 /CS /G ID \x00\x00 EI Q";
  const RenderedPage page(ctx(), Page(std::string(kImage, sizeof kImage - 1) + kSquare));
  EXPECT_FALSE(page.error.has_value());
  EXPECT_EQ(page.User(30, 70), (Rgb{0, 0, 0}));
  EXPECT_EQ(page.User(75, 25), kBlue);
  EXPECT_EQ(page.notifier.counts[kNoticeImage.b], 0);
}

// What leaves the content unreadable still stops the page, with what came before drawn.
TEST_F(MalformedOperatorTest, UndelimitedInlineImageStillEndsThePage) {
  const RenderedPage page(ctx(),
                          Page("0 0 1 rg 60 10 30 30 re f BI /W 1 /H 1 ID(x EI 1 0 0 rg 0 0 "
                               "100 100 re f"));
  ASSERT_TRUE(page.error.has_value());
  EXPECT_TRUE(page.error->IsRuntime(kMalformed));
  EXPECT_EQ(page.User(75, 25), kBlue);
  EXPECT_TRUE(RenderedPage::IsWhite(page.User(5, 5)));
}

}  // namespace
}  // namespace scryva
