// Which resources can draw content that reads its backdrop: the answer that lets a clip skip
// its layer must never be a wrong "no".

#include "content/render/backdrop_reading_resources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::ContentTestDocument;
using testing::PageSpec;

struct ResourceCase {
  const char* name;
  std::string resources;
  std::map<int, std::string> objects;
  std::map<int, std::pair<std::string, std::string>> streams;
  bool may_read;
};

class BackdropReadingResourcesTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(BackdropReadingResourcesTest, BlendModesAndKnockoutAnywhereTheResourcesReachAreFound) {
  const std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] ";
  const ResourceCase cases[] = {
      {"none", "<< >>", {}, {}, false},
      {"alpha only", "<< /ExtGState << /A << /ca 0.5 /CA 0.5 /SMask /None >> >> >>", {}, {},
       false},
      {"Normal by name and in an array",
       "<< /ExtGState << /A << /BM /Normal >> /B << /BM [/Compatible /Normal] >> >> >>", {}, {},
       false},
      {"Multiply", "<< /ExtGState << /A << /ca 1 >> /B << /BM /Multiply >> >> >>", {}, {},
       true},
      {"blend mode in an array", "<< /ExtGState << /B << /BM [/Unknown /Screen] >> >> >>", {},
       {}, true},
      {"state by reference", "<< /ExtGState << /B 10 0 R >> >>",
       {{10, "<< /BM /Difference >>"}}, {}, true},
      {"image and plain form", "<< /XObject << /I 10 0 R /F 11 0 R >> >>",
       {{10, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 >>"}},
       {{11, {form + "/Group << /S /Transparency >> >>", ""}}}, false},
      {"knockout group", "<< /XObject << /F 11 0 R >> >>", {},
       {{11, {form + "/Group << /S /Transparency /K true >> >>", ""}}}, true},
      {"blend two forms down", "<< /XObject << /F 11 0 R >> >>", {},
       {{11, {form + "/Resources << /XObject << /G 12 0 R >> >> >>", ""}},
        {12, {form + "/Resources << /ExtGState << /M << /BM /Lighten >> >> >> >>", ""}}},
       true},
      {"forms that place each other", "<< /XObject << /F 11 0 R >> >>", {},
       {{11, {form + "/Resources << /XObject << /G 12 0 R >> >> >>", ""}},
        {12, {form + "/Resources << /XObject << /F 11 0 R >> >> >>", ""}}},
       false},
      {"tiling pattern", "<< /Pattern << /P 11 0 R >> >>", {},
       {{11, {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 "
              "/Resources << /ExtGState << /M << /BM /Overlay >> >> >> >>", ""}}},
       true},
      {"shading pattern's state", "<< /Pattern << /P 10 0 R >> >>",
       {{10, "<< /PatternType 2 /Shading << >> /ExtGState << /BM /Hue >> >>"}}, {}, true},
      {"Type 3 glyphs", "<< /Font << /T 10 0 R /H 11 0 R >> >>",
       {{10, "<< /Type /Font /Subtype /Type3 /Resources << /ExtGState << /M << /BM /Darken >> "
             ">> >> >>"},
        {11, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
       {}, true},
      {"other fonts", "<< /Font << /H 11 0 R >> >>",
       {{11, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Resources << /ExtGState << "
             "/M << /BM /Darken >> >> >> >>"}},
       {}, false},
      {"malformed blend mode", "<< /ExtGState << /B << /BM 7 >> >> >>", {}, {}, false},
  };
  for (const ResourceCase& c : cases) {
    PageSpec spec;
    spec.resources = c.resources;
    spec.objects = c.objects;
    spec.streams = c.streams;
    bool may = !c.may_read;
    testing::RunInEngine(ctx(), [&] {
      ContentTestDocument document(ctx(), spec);
      may = ResourcesMayReadBackdrop(document.Page().Get("Resources"));
    });
    EXPECT_EQ(may, c.may_read) << c.name;
  }
}

TEST_F(BackdropReadingResourcesTest, ResourcesTooManyToWalkMayRead) {
  // A chain of forms longer than the walk's limit, none of them blending.
  PageSpec spec;
  spec.resources = "<< /XObject << /F 100 0 R >> >>";
  for (int i = 0; i < 500; ++i) {
    spec.streams[100 + i] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << "
                             "/XObject << /F " + std::to_string(101 + i) + " 0 R >> >> >>",
                             ""};
  }
  bool may = false;
  testing::RunInEngine(ctx(), [&] {
    ContentTestDocument document(ctx(), spec);
    may = ResourcesMayReadBackdrop(document.Page().Get("Resources"));
  });
  EXPECT_TRUE(may);
}

}  // namespace
}  // namespace scryva
