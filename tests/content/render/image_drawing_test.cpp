// Images drawn through the page renderer into an sRGB page painter and probed pixel by pixel:
// bit depths, Indexed and Decode, image masks, colour-key, explicit and soft masks, the fill
// alpha, hard and anti-aliased edges, and damaged image dictionaries.

#include "content/render/image_drawing.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/pdf/filters/jbig2_test_stream.h"
#include "tests/support/engine_scope.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::PageSpec;

using testing::RenderedPage;
using testing::Rgb;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A page whose image /Im0 (object 5) fills the whole picture, after `before`.
PageSpec ImagePage(const std::string& dictionary, const std::string& data,
                   const std::string& before = "") {
  PageSpec spec;
  spec.resources = "<< /XObject << /Im0 5 0 R >> >>";
  spec.streams[5] = {"<< /Type /XObject /Subtype /Image " + dictionary + " >>", data};
  spec.content = before + " q 100 0 0 100 0 0 cm /Im0 Do Q";
  return spec;
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << got.r << " " << got.g << " " << got.b
                                       << ", want " << want.r << " " << want.g << " " << want.b;
}

class ImageDrawingTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

// Reading a large image's rows takes long enough that the other tasks must get the processor
// while it is read, not only once the image is drawn.
TEST_F(ImageDrawingTest, ReadingALargeImageLetsTheOtherTasksRun) {
  const std::string grey(1000 * 1000, '\x40');
  std::optional<Rgb> centre;
  const int turns = testing::TurnsOfOtherTaskDuring(ctx(), [&](EngineContext& c) {
    const RenderedPage page(
        c, ImagePage("/Width 1000 /Height 1000 /BitsPerComponent 8 /ColorSpace /DeviceGray", grey));
    centre = page.At(50, 50);
  });
  ASSERT_TRUE(centre.has_value());
  // The grey drawn through the page's colour conversion.
  EXPECT_TRUE(Near(*centre, {64, 64, 64}, 4));
  // A megabyte of rows is several work budgets.
  EXPECT_GE(turns, 3);
}

// A 2 x 2 image: the colours at the centres of its four quadrants, top left first.
struct QuadCase {
  const char* name;
  std::string dictionary;
  std::string data;
  Rgb want[4];
  // Spaces converted through profiles land near, not on, the device colours.
  int tolerance = 2;
};

TEST_F(ImageDrawingTest, SampleDepthsSpacesAndDecodeGiveTheirColours) {
  const Rgb k{0, 0, 0}, w{255, 255, 255}, r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255};
  const std::string quad = "/Width 2 /Height 2 ";
  const QuadCase cases[] = {
      {"8-bit RGB", quad + "/ColorSpace /DeviceRGB /BitsPerComponent 8",
       Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}), {r, g, b, w}},
      {"16-bit RGB", quad + "/ColorSpace /DeviceRGB /BitsPerComponent 16",
       Bytes({255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0,
              255, 255, 0, 0, 0, 0}),
       {r, g, k, r}},
      // Rows of 1-bit samples start on whole bytes.
      {"1-bit gray", quad + "/ColorSpace /DeviceGray /BitsPerComponent 1", Bytes({0x80, 0x40}),
       {w, k, k, w}},
      {"2-bit gray", quad + "/ColorSpace /DeviceGray /BitsPerComponent 2", Bytes({0xC0, 0x30}),
       {w, k, k, w}},
      {"4-bit gray", quad + "/ColorSpace /DeviceGray /BitsPerComponent 4", Bytes({0xF0, 0x0F}),
       {w, k, k, w}},
      {"1-bit gray inverted", quad + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
       Bytes({0x80, 0x40}), {k, w, w, k}},
      {"8-bit CMYK", quad + "/ColorSpace /DeviceCMYK /BitsPerComponent 8",
       Bytes({0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255}), {w, k, w, k}, 60},
      {"Indexed 8-bit", quad + "/ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF000000FF>] "
                               "/BitsPerComponent 8",
       Bytes({0, 1, 2, 0}), {r, g, b, r}},
      // [0 255] is the identity for 8-bit indices.
      {"Indexed 8-bit Decode [0 255]",
       quad + "/ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF000000FF>] /BitsPerComponent 8 "
              "/Decode [0 255]",
       Bytes({0, 1, 2, 0}), {r, g, b, r}},
      {"Indexed 1-bit", quad + "/ColorSpace [/Indexed /DeviceRGB 1 <0000FFFFFF00>] "
                               "/BitsPerComponent 1",
       Bytes({0x40, 0x80}), {b, {255, 255, 0}, {255, 255, 0}, b}},
      {"Indexed 1-bit Decode [1 0]",
       quad + "/ColorSpace [/Indexed /DeviceRGB 1 <FF00000000FF>] /BitsPerComponent 1 "
              "/Decode [1 0]",
       Bytes({0x40, 0x80}), {b, r, r, b}},
  };
  for (const QuadCase& c : cases) {
    RenderedPage page(ctx(), ImagePage(c.dictionary, c.data));
    ASSERT_FALSE(page.error) << c.name << " code " << page.error->code;
    const int points[4][2] = {{25, 75}, {75, 75}, {25, 25}, {75, 25}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Near(page.User(points[i][0], points[i][1]), c.want[i], c.tolerance))
          << c.name << " quadrant " << i;
    }
  }
}

TEST_F(ImageDrawingTest, ImageMaskPaintsItsZeroSamplesUnlessDecodeTurnsItRound) {
  struct Case {
    const char* decode;
    bool left_painted;
  };
  // Samples 0 then 1.
  const Case cases[] = {{"", true}, {"/Decode [0 1]", true}, {"/Decode [1 0]", false}};
  for (const Case& c : cases) {
    RenderedPage page(ctx(), ImagePage(std::string("/Width 2 /Height 1 /ImageMask true ") +
                                           c.decode,
                                       Bytes({0x40}), "1 0 0 rg"));
    ASSERT_FALSE(page.error) << c.decode;
    const Rgb red{255, 0, 0}, white{255, 255, 255};
    EXPECT_TRUE(Near(page.User(25, 50), c.left_painted ? red : white, 0)) << c.decode;
    EXPECT_TRUE(Near(page.User(75, 50), c.left_painted ? white : red, 0)) << c.decode;
  }
}

TEST_F(ImageDrawingTest, ColourKeyedPixelsAreExactlyTransparent) {
  // Gray samples 10 and 200; the key [0 20] hides the first. A blue backdrop shows through.
  RenderedPage page(ctx(), ImagePage("/Width 2 /Height 1 /ColorSpace /DeviceGray "
                                     "/BitsPerComponent 8 /Mask [0 20]",
                                     Bytes({10, 200}), "0 0 1 rg 0 0 100 100 re f"));
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(Near(page.User(25, 50), {0, 0, 255}, 0));
  // Gray converts to sRGB through the gray profile: near, not exactly, 200.
  EXPECT_TRUE(Near(page.User(75, 50), {200, 200, 200}, 3));
}

TEST_F(ImageDrawingTest, ExplicitMaskHidesWhereItsSamplesAreOne) {
  PageSpec spec = ImagePage("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                            "/Mask 6 0 R",
                            Bytes({0}), "0 0 1 rg 0 0 100 100 re f");
  spec.streams[6] = {"<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ImageMask true "
                     "/BitsPerComponent 1 >>",
                     Bytes({0x40})};
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(Near(page.User(25, 50), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(page.User(75, 50), {0, 0, 255}, 0));
}

// A Mask stream that is a 1-bit grey image, not marked as an image mask (whether or not it
// names its colour space): its 1 samples let the picture through, as the references draw it
// (the opposite of an image mask), and its Decode turns that round.
TEST_F(ImageDrawingTest, GreyImageAsMaskShowsWhereItsSamplesAreOne) {
  struct Case {
    const char* entries;
    bool left_shown;
  };
  const Case cases[] = {
      {"/ColorSpace /DeviceGray /BitsPerComponent 1", false},
      {"/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]", true},
      {"/BitsPerComponent 1", false},
      {"/ImageMask false /BitsPerComponent 1 /Decode [1 0]", true},
  };
  for (const Case& c : cases) {
    PageSpec spec = ImagePage("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                              "/Mask 6 0 R",
                              Bytes({0}), "0 0 1 rg 0 0 100 100 re f");
    spec.streams[6] = {std::string("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 ") +
                           c.entries + " >>",
                       Bytes({0x40})};
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << c.entries;
    const Rgb black{0, 0, 0}, blue{0, 0, 255};
    EXPECT_TRUE(Near(page.User(25, 50), c.left_shown ? black : blue, 0)) << c.entries;
    EXPECT_TRUE(Near(page.User(75, 50), c.left_shown ? blue : black, 0)) << c.entries;
  }
}

TEST_F(ImageDrawingTest, SoftMaskGradientBlendsTheImageOverItsBackdrop) {
  // A black image through a soft mask of 0, 85, 170, 255 from left to right, over white.
  PageSpec spec = ImagePage("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                            "/SMask 6 0 R",
                            Bytes({0}));
  spec.streams[6] = {"<< /Type /XObject /Subtype /Image /Width 4 /Height 1 "
                     "/ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                     Bytes({0, 85, 170, 255})};
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  const int want[4] = {255, 170, 85, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(page.User(12 + 25 * i, 50).g, want[i], 2) << i;
  }
}

TEST_F(ImageDrawingTest, FillAlphaAppliesToImages) {
  PageSpec spec = ImagePage("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                            Bytes({0}), "/G0 gs");
  spec.resources = "<< /XObject << /Im0 5 0 R >> /ExtGState << /G0 << /ca 0.5 >> >> >>";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_NEAR(page.User(50, 50).g, 128, 1);
}

TEST_F(ImageDrawingTest, OnePixelWideImageIsHardEdgedUnlessRotated) {
  // A 1 x 100 black column 10.5 units wide starting at x 20.25.
  PageSpec spec;
  spec.resources = "<< /XObject << /Im0 5 0 R >> >>";
  spec.streams[5] = {"<< /Subtype /Image /Width 1 /Height 100 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 >>",
                     std::string(100, '\0')};
  spec.content = "q 10.5 0 0 60 20.25 20 cm /Im0 Do Q";
  RenderedPage upright(ctx(), spec);
  ASSERT_FALSE(upright.error);
  for (int x = 15; x < 40; ++x) {
    const int g = upright.User(x, 50).g;
    EXPECT_TRUE(g == 0 || g == 255) << "column " << x << " grey " << g;
  }
  spec.content = "q 9.093 5.25 -30 51.96 40 20 cm /Im0 Do Q";
  RenderedPage turned(ctx(), spec);
  ASSERT_FALSE(turned.error);
  int partial = 0;
  for (const Rgb& p : turned.pixels) partial += p.g > 10 && p.g < 245;
  EXPECT_GT(partial, 20);
}

TEST_F(ImageDrawingTest, UnknownFilterSkipsTheImageAndThePageGoesOn) {
  PageSpec spec = ImagePage("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                            "/Filter /NoSuchDecode",
                            Bytes({0}));
  spec.content += " 1 0 0 rg 0 0 10 10 re f";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_EQ(page.notifier.counts[1], 1);
  EXPECT_TRUE(Near(page.User(50, 50), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(page.User(5, 5), {255, 0, 0}, 0));
}

// A JBIG2 image whose decode fails part-way draws what was decoded (here its top two rows,
// black, the rest white) and tells the reader; a whole one tells nothing.
TEST_F(ImageDrawingTest, Jbig2ImageFailingPartWayDrawsWhatWasDecoded) {
  using testing::Stream;
  std::vector<uint8_t> top = testing::RegionInfo(8, 2, 0, 0);
  top.push_back(0x01);  // MMR
  const std::vector<uint8_t> rows = testing::MmrEncode({std::vector<int>(8, 1),
                                                        std::vector<int>(8, 1)});
  top.insert(top.end(), rows.begin(), rows.end());
  const std::vector<uint8_t> page_info = testing::PageInfo(8, 8);
  // A refinement of the region above, which is no intermediate region: it fails once the
  // page holds the region.
  std::vector<uint8_t> refinement = testing::RegionInfo(8, 2, 0, 4);
  for (uint8_t b : {0x01, 0xFF, 0xAC}) refinement.push_back(b);
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    std::vector<testing::Jbig2SegmentSpec> segments = {{0, 48, {}, 1, page_info},
                                                       {1, 38, {}, 1, top}};
    if (failing) segments.push_back({2, 42, {1}, 1, refinement});
    const std::vector<uint8_t> stream = Stream(segments);
    const PageSpec spec = ImagePage(
        "/Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
        std::string(stream.begin(), stream.end()));
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error);
    EXPECT_TRUE(Near(page.User(50, 90), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(page.User(50, 30), {255, 255, 255}, 0));
    ASSERT_EQ(page.notifier.notices.size(), failing ? 1u : 0u);
    if (failing) {
      const RenderNotice notice = page.notifier.notices[0];
      EXPECT_EQ(notice.a, kNoticeImageInPart.a);
      EXPECT_EQ(notice.b, kNoticeImageInPart.b);
      EXPECT_EQ(notice.c, kNoticeImageInPart.c);
    }
  }
}

// A damaged image is skipped and notified, as other readers skip it: the page goes on.
TEST_F(ImageDrawingTest, DamagedDictionariesAreSkipped) {
  struct Case {
    const char* name;
    std::string dictionary;
  };
  const std::string gray = "/ColorSpace /DeviceGray /BitsPerComponent 8 ";
  const Case cases[] = {
      {"zero width", "/Width 0 /Height 1 " + gray},
      {"negative height", "/Width 1 /Height -4 " + gray},
      {"missing height", "/Width 1 " + gray},
      {"bits 3", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 3"},
      {"short Decode", "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                       "/Decode [0 1 0 1]"},
      {"colour key of the wrong length", "/Width 1 /Height 1 " + gray + "/Mask [0 1 2]"},
      {"pattern space", "/Width 1 /Height 1 /ColorSpace /Pattern /BitsPerComponent 8"},
      {"soft mask in colour", "/Width 1 /Height 1 " + gray + "/SMask 6 0 R"},
      // Wraps in 32 bits: 65536 x 65536 x 4 bytes.
      {"huge", "/Width 65536 /Height 65536 /ColorSpace /DeviceCMYK /BitsPerComponent 8"},
  };
  for (const Case& c : cases) {
    PageSpec spec = ImagePage(c.dictionary, Bytes({0, 0, 0}));
    spec.streams[6] = {"<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 >>",
                       Bytes({0, 0, 0})};
    RenderedPage page(ctx(), spec);
    EXPECT_FALSE(page.error) << c.name << " code " << page.error->code;
    EXPECT_EQ(page.notifier.counts[1], 1) << c.name;
  }
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

TEST_F(ImageDrawingTest, InlineImagesAreRecordedAndDrawn) {
  struct Case {
    const char* name;
    std::string content;
    Rgb left;   // user (25, 50)
    Rgb right;  // user (75, 50)
  };
  const Rgb k{0, 0, 0}, w{255, 255, 255}, red{255, 0, 0};
  const std::string place = "q 100 0 0 100 0 0 cm ";
  const Case cases[] = {
      {"2 x 2 gray", place + "BI /W 2 /H 2 /BPC 8 /CS /G ID " + Bytes({0, 255, 0, 255}) +
                         " EI Q",
       k, w},
      {"image mask", "1 0 0 rg " + place + "BI /IM true /W 2 /H 1 ID " + Bytes({0x40}) + " EI Q",
       red, w},
      {"hex data", place + "BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID 00FF> EI Q", k, w},
      {"hex then Flate", place + "BI /W 2 /H 1 /BPC 8 /CS /G /F [/AHx /Fl] ID 789c63f80f0001010100> EI Q", k, w},
      {"full names and a Decode", place + "BI /Width 2 /Height 1 /BitsPerComponent 8 "
                                          "/ColorSpace /DeviceGray /Decode [1 0] ID " +
                                      Bytes({0, 255}) + " EI Q",
       w, k},
      {"one stray byte", place + "BI /W 2 /H 1 /BPC 8 /CS /G ID " + Bytes({0, 255}) + "x EI Q",
       k, w},
      // Decoding fails once the data are read (a PNG row of an unknown type): only the image
      // is lost.
      {"undecodable after the data",
       place + "BI /W 2 /H 1 /BPC 8 /CS /G /F [/AHx /Fl] /DP [null << /Predictor 12 "
               "/Columns 2 >>] ID 789c6365f80f0001110105> EI Q "
               "1 0 0 rg 50 0 50 100 re f",
       w, red},
  };
  for (const Case& c : cases) {
    PageSpec spec;
    spec.content = c.content;
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << c.name << " code " << page.error->code;
    EXPECT_TRUE(Near(page.User(25, 50), c.left, 1)) << c.name;
    EXPECT_TRUE(Near(page.User(75, 50), c.right, 1)) << c.name;
  }
}

// An inline JPEG whose ID ends its line with CR LF: the white space before the JPEG's first
// marker is the line end, and the image draws.
TEST_F(ImageDrawingTest, InlineJpegAfterALineEndDraws) {
  const std::string jpeg = testing::RgbJpeg(8, 8, [](int, int, uint8_t* rgb) {
    rgb[0] = 255;
    rgb[1] = 0;
    rgb[2] = 0;
  });
  for (const char* line_end : {"\r\n", "\n\n", " "}) {
    PageSpec spec;
    spec.content = std::string("q 100 0 0 100 0 0 cm BI /W 8 /H 8 /CS /RGB /BPC 8 /F [/DCT] ID") +
                   line_end + jpeg + "\r\nEI Q";
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error);
    EXPECT_TRUE(Near(page.User(50, 50), {255, 0, 0}, 8)) << line_end;
  }
}

TEST_F(ImageDrawingTest, DamagedInlineImageDataIsMalformed) {
  {
    PageSpec spec;
    spec.content = "BI /W 2 /H 1 /BPC 8 /CS /G ID " + Bytes({0});
    RenderedPage page(ctx(), spec);
    ASSERT_TRUE(page.error);
    EXPECT_TRUE(page.error->IsRuntime(kMalformed)) << page.error->code;
  }
  // Two stray bytes before EI: the image ends at that EI, is drawn, and the page goes on.
  {
    PageSpec spec;
    spec.content = "q 100 0 0 100 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID " + Bytes({0, 255}) +
                   "xy EI Q 1 0 0 rg 0 0 10 10 re f";
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << page.error->code;
    EXPECT_EQ(page.User(25, 50), (Rgb{0, 0, 0}));
    EXPECT_EQ(page.User(75, 50), (Rgb{255, 255, 255}));
    EXPECT_EQ(page.User(5, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(page.notifier.counts[1], 1);
  }
  // Filtered data that fails to decode but is delimited by its EI is skipped, and so is an
  // image whose dictionary gives no usable size (none, or one that wraps in 32 bits): the page
  // goes on after it.
  const std::string skipped[] = {
      "BI /W 2 /H 1 /BPC 8 /CS /G /F /JBIG2Decode ID " + Bytes({0, 255}) + " EI",
      "BI /W 0 /H 1 /BPC 8 /CS /G ID  EI",
      "BI /W 65536 /H 65536 /BPC 8 /CS /CMYK ID x EI",
  };
  for (const std::string& content : skipped) {
    PageSpec spec;
    spec.content = content + " 1 0 0 rg 0 0 10 10 re f";
    RenderedPage page(ctx(), spec);
    EXPECT_FALSE(page.error) << content;
    EXPECT_EQ(page.User(5, 5), (Rgb{255, 0, 0})) << content;
  }
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// An RGB JPEG whose left half is red and right half blue.
std::string RedBlueJpeg(int width, int height) {
  return testing::RgbJpeg(width, height, [width](int x, int, uint8_t* rgb) {
    const bool left = x < width / 2;
    rgb[0] = left ? 255 : 0;
    rgb[1] = 0;
    rgb[2] = left ? 0 : 255;
  });
}

TEST_F(ImageDrawingTest, JpegDrawnSmallIsDecodedReducedAndKeepsItsGeometry) {
  // 402 x 240 drawn 100 x 60: the decoder reduces by 4 and delivers rows ceil(402 / 4) = 101
  // pixels wide; read at the dictionary's width the rows would shear the halves.
  const std::string jpeg = RedBlueJpeg(402, 240);
  for (const char* size : {"100 0 0 60", "100 0 0 100", "50 0 0 30"}) {
    PageSpec spec;
    spec.resources = "<< /XObject << /Im0 5 0 R >> >>";
    spec.streams[5] = {"<< /Subtype /Image /Width 402 /Height 240 /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 /Filter /DCTDecode >>",
                       jpeg};
    spec.content = std::string("q ") + size + " 0 0 cm /Im0 Do Q";
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << size << " code " << page.error->code;
    const int width = size[0] == '1' ? 100 : 50;
    for (int y : {2, 28}) {
      EXPECT_TRUE(Near(page.User(width / 4, y), {255, 0, 0}, 12)) << size << " row " << y;
      EXPECT_TRUE(Near(page.User(width * 3 / 4, y), {0, 0, 255}, 12)) << size << " row " << y;
    }
  }
}

TEST_F(ImageDrawingTest, JpegFrameSmallerThanItsDictionaryIsSkipped) {
  // The frame holds 40 rows; the dictionary promises 80: the missing rows are never read
  // from beyond the decoder's output.
  PageSpec spec;
  spec.resources = "<< /XObject << /Im0 5 0 R >> >>";
  spec.streams[5] = {"<< /Subtype /Image /Width 64 /Height 80 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /Filter /DCTDecode >>",
                     RedBlueJpeg(64, 40)};
  spec.content = "q 100 0 0 100 0 0 cm /Im0 Do Q";
  RenderedPage page(ctx(), spec);
  EXPECT_FALSE(page.error) << page.error->code;
  EXPECT_EQ(page.notifier.counts[1], 1);
}

TEST_F(ImageDrawingTest, SoftMaskMatteTurnsPremultipliedColourBack) {
  // A 2 x 1 RGB image stored pre-multiplied against the mask's Matte colour: the left pixel
  // at alpha 128, the right one opaque. Drawn over white, the left pixel shows its true
  // colour at half strength; read as stored it would be darker (or lighter) than that.
  struct MatteCase {
    const char* name;
    const char* matte;
    std::string stored;  // both pixels
    Rgb left;
    Rgb right;
  };
  const MatteCase cases[] = {
      // True colour red against black: stored (128, 0, 0); as stored it would draw 191.
      {"black", "[0 0 0]", Bytes({128, 0, 0, 0, 255, 0}), {255, 127, 127}, {0, 255, 0}},
      // True colour blue against white: stored (127, 127, 255).
      {"white", "[1 1 1]", Bytes({127, 127, 255, 0, 0, 255}), {127, 127, 255}, {0, 0, 255}},
      // Without a Matte the stored colour is the colour.
      {"none", "", Bytes({128, 0, 0, 0, 255, 0}), {191, 127, 127}, {0, 255, 0}},
  };
  for (const MatteCase& c : cases) {
    PageSpec spec = ImagePage("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                              "/SMask 6 0 R",
                              c.stored);
    const std::string matte = *c.matte ? std::string("/Matte ") + c.matte : "";
    spec.streams[6] = {"<< /Type /XObject /Subtype /Image /Width 2 /Height 1 "
                       "/ColorSpace /DeviceGray /BitsPerComponent 8 " + matte + " >>",
                       Bytes({128, 255})};
    RenderedPage page(ctx(), spec);
    ASSERT_FALSE(page.error) << c.name << " code " << page.error->code;
    EXPECT_TRUE(Near(page.User(25, 50), c.left, 3)) << c.name;
    EXPECT_TRUE(Near(page.User(75, 50), c.right, 3)) << c.name;
  }
}

TEST_F(ImageDrawingTest, ImagesOfHiddenOptionalContentAreNotDrawn) {
  // Two black images: the left one in a group the default view turns off, the right one in a
  // group left on; an image mask in the hidden group as well.
  PageSpec spec;
  spec.catalog_entries = "/OCProperties << /OCGs [7 0 R 8 0 R] /D << /OFF [7 0 R] >> >>";
  spec.resources = "<< /XObject << /Off 5 0 R /On 6 0 R /MaskOff 9 0 R >> >>";
  spec.objects[7] = "<< /Type /OCG /Name (off) >>";
  spec.objects[8] = "<< /Type /OCG /Name (on) >>";
  const std::string gray = "/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8 ";
  spec.streams[5] = {"<< " + gray + "/OC 7 0 R >>", Bytes({0})};
  spec.streams[6] = {"<< " + gray + "/OC 8 0 R >>", Bytes({0})};
  spec.streams[9] = {"<< /Subtype /Image /Width 1 /Height 1 /ImageMask true /OC 7 0 R >>",
                     Bytes({0})};
  spec.content = "q 50 0 0 50 0 0 cm /Off Do Q q 50 0 0 50 50 0 cm /On Do Q "
                 "q 50 0 0 50 0 50 cm /MaskOff Do Q";
  RenderedPage page(ctx(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(RenderedPage::IsWhite(page.User(25, 25)));
  EXPECT_TRUE(RenderedPage::IsWhite(page.User(25, 75)));
  EXPECT_TRUE(Near(page.User(75, 25), {0, 0, 0}, 0));
}

}  // namespace
}  // namespace scryva
