// Inline images whose data do not end where their size says: the image ends at the EI that
// stands after it, draws what decoded, and the content goes on; where no such EI is near, the
// page is drawn up to the image.

#include "content/display_list/inline_image_op.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/render/render_notifier.h"
#include "runtime/engine_error.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/pdf/objects/stream_encoders.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;
using testing::Rgb;

// A 4 x 1 grey image over the left half of the page: two black samples, then two white.
const std::string kHalfBlack("\x00\x00\xff\xff", 4);
const std::string kGrey4 = "/W 4 /H 1 /BPC 8 /CS /G ";

std::string LeftHalfImage(const std::string& dictionary, const std::string& data) {
  return "q 50 0 0 100 0 0 cm BI " + dictionary + " ID " + data + " EI Q ";
}

// Painted after the image: the right half red.
const char kRedRightHalf[] = "1 0 0 rg 50 0 50 100 re f";

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};

class InlineImageOpTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(InlineImageOpTest, DataThatDoNotEndAtEIEndAtTheNextEIAndTheContentGoesOn) {
  // A PNG-predicted 100 x 100 image of white rows whose row 60 names no predictor: the rows
  // before it decode, those after stay black.
  std::string rows;
  for (int y = 0; y < 100; ++y) {
    rows += static_cast<char>(y == 60 ? 9 : 0);
    rows += std::string(100, '\xff');
  }
  struct EndCase {
    const char* name;
    std::string content;
    std::optional<Rgb> left;   // user (6, 50), the first sample; none where data are garbage
    std::optional<Rgb> third;  // user (31, 50), the third sample
    bool in_part;
  };
  const EndCase cases[] = {
      {"two stray bytes", LeftHalfImage(kGrey4, kHalfBlack + "xy"), kBlack, kWhite, true},
      {"data longer than the size", LeftHalfImage(kGrey4, kHalfBlack + "\x01\x02\x03\x04\x05"),
       kBlack, kWhite, true},
      // Only an EI between white space and a token end ends the data.
      {"EIs that do not stand alone", LeftHalfImage(kGrey4, kHalfBlack + "ab EIx cdEI ef"),
       kBlack, kWhite, true},
      // The first image's EI is read as its samples: it ends at the second image's EI, which
      // is not drawn.
      {"data shorter than the size",
       LeftHalfImage(kGrey4, std::string(2, '\0')) + LeftHalfImage(kGrey4, kHalfBlack),
       kBlack, std::nullopt, true},
      {"ASCII85 without its end marker", LeftHalfImage(kGrey4 + "/F /A85", "!!*'!"), kBlack,
       kWhite, false},
      {"hex digits without their end marker", LeftHalfImage(kGrey4 + "/F /AHx", "0000ffff"),
       kBlack, kWhite, false},
      // The full key wins: the hex digits are read as base-85 digits that never end, and
      // give more samples than the image has.
      {"F and Filter disagreeing",
       LeftHalfImage("/W 8 /H 1 /BPC 8 /CS /G /F [/AHx] /Filter [/A85]", "00000000ffffffff>"),
       std::nullopt, std::nullopt, true},
      {"filters that fail part-way",
       LeftHalfImage("/W 100 /H 100 /BPC 8 /CS /G /F [/AHx /Fl] /DP [null << /Predictor 12 "
                     "/Columns 100 >>]",
                     testing::HexText(testing::DeflateText(rows))),
       std::nullopt, std::nullopt, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageSpec spec;
    spec.content = c.content + kRedRightHalf;
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << page.error->code;
    EXPECT_EQ(page.User(75, 50), kRed);
    if (c.left) {
      EXPECT_EQ(page.User(6, 50), *c.left);
    }
    if (c.third) {
      EXPECT_EQ(page.User(31, 50), *c.third);
    }
    EXPECT_NE(page.User(25, 50), kRed);
    int in_part = 0;
    for (const RenderNotice& notice : page.notifier.notices) {
      if (notice.b == kNoticeImageInPart.b && notice.c == kNoticeImageInPart.c) ++in_part;
    }
    EXPECT_EQ(in_part, c.in_part ? 1 : 0);
  }
  // The rows decoded before the failure are drawn; the rest stay black.
  PageSpec failed;
  failed.content = cases[7].content;
  const RenderedPage in_part(ctx(), failed);
  EXPECT_EQ(in_part.User(25, 95), kWhite);
  EXPECT_EQ(in_part.User(25, 5), kBlack);
  // The short image's EI was read as its last two samples (" E"): a dark grey, not the
  // second image's white.
  PageSpec shorter;
  shorter.content = cases[3].content;
  const RenderedPage short_data(ctx(), shorter);
  EXPECT_LT(short_data.User(31, 50).r, 64);
  EXPECT_GT(short_data.User(31, 50).r, 0);
}

// Where no EI stands near the data, the content stops at the image with runtime code 2, and
// what came before it is drawn.
TEST_F(InlineImageOpTest, DataWithoutANearEIStopThePage) {
  const std::string far_away(size_t{4 + 4096 + 16}, 'x');
  const std::string cases[] = {
      "q 50 0 0 100 0 0 cm BI " + kGrey4 + " ID " + kHalfBlack + "ab Q " + kRedRightHalf,
      LeftHalfImage(kGrey4, kHalfBlack + "a" + far_away),
      // Data that run to the end of the content.
      "q 50 0 0 100 0 0 cm BI " + kGrey4 + " ID " + kHalfBlack.substr(0, 2),
      "q 50 0 0 100 0 0 cm BI " + kGrey4 + " /F /A85 ID !!*'!!!*'!",
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    PageSpec spec;
    spec.content = "0 0 1 rg 0 0 100 10 re f " + content;
    RenderedPage page(ctx(), spec);
    ASSERT_TRUE(page.error);
    EXPECT_TRUE(page.error->IsRuntime(kMalformed)) << page.error->code;
    EXPECT_EQ(page.User(50, 5), (Rgb{0, 0, 255}));
    EXPECT_EQ(page.User(25, 50), kWhite);
  }
}

}  // namespace
}  // namespace scryva
