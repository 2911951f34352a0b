// Knockout groups drawn through the page renderer: each element composites with the group's
// initial backdrop and replaces what earlier elements of the group left under its shape.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;
using testing::Rgb;

constexpr const char* kGraphicsStates =
    "/ExtGState << /A << /ca 0.5 >> /Z << /ca 0 >> /M << /BM /Multiply >> >>";

struct Probe {
  int x, y;  // user space
  Rgb want;
};

struct Case {
  const char* name;
  const char* page_content;  // drawn before the form
  std::string group;         // the outer form's group dictionary
  std::string content;       // the outer form's content
  std::string inner;         // an inner form Fm1 (group dictionary, content), when given
  std::string inner_content;
  Probe probes[3];
};

bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

std::string Form(const std::string& group) {
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group " + group +
         " /Resources << " + kGraphicsStates + " /XObject << /Fm1 6 0 R >> >> >>";
}

TEST(KnockoutGroupTest, ElementsCompositeWithTheInitialBackdrop) {
  const std::string overlap = "1 0 0 rg 10 10 50 50 re f 0 0 1 rg 40 40 50 50 re f";
  const Case cases[] = {
      // Half-transparent blue over the red it knocks out: blue over white.
      {"isolated, half alpha", "", "<< /S /Transparency /I true /K true >>", "/A gs " + overlap,
       "", "", {{50, 50, {128, 128, 255}}, {20, 20, {255, 128, 128}}, {80, 80, {128, 128, 255}}}},
      // The same without knockout: blue over half red.
      {"not knockout", "", "<< /S /Transparency /I true /K false >>", "/A gs " + overlap, "", "",
       {{50, 50, {128, 64, 192}}, {20, 20, {255, 128, 128}}, {80, 80, {128, 128, 255}}}},
      // An element of alpha 0 still knocks out: a white hole in the red.
      {"alpha 0 punches a hole", "", "<< /S /Transparency /I true /K true >>",
       "1 0 0 rg 10 10 80 80 re f /Z gs 0 0 1 rg 30 30 20 20 re f", "", "",
       {{40, 40, {255, 255, 255}}, {20, 20, {255, 0, 0}}, {60, 60, {255, 0, 0}}}},
      // Not isolated: the initial backdrop is the green page under the group.
      {"non-isolated over green", "0 1 0 rg 0 0 100 100 re f",
       "<< /S /Transparency /K true >>", "/A gs " + overlap, "", "",
       {{50, 50, {0, 128, 128}}, {20, 20, {128, 128, 0}}, {95, 5, {0, 255, 0}}}},
      // Multiply against the initial backdrop (yellow), not against the red drawn before.
      {"blend with the initial backdrop", "1 1 0 rg 0 0 100 100 re f",
       "<< /S /Transparency /K true >>", "/M gs " + overlap, "", "",
       {{50, 50, {0, 0, 0}}, {20, 20, {255, 0, 0}}, {80, 80, {0, 0, 0}}}},
      // A group inside a knockout group is one element whose shape is the union of its
      // elements', even where they are half transparent.
      {"nested group", "", "<< /S /Transparency /I true /K true >>",
       "1 0 0 rg 10 10 50 50 re f /Fm1 Do", "<< /S /Transparency /I true >>",
       "/A gs 0 0 1 rg 40 40 50 50 re f",
       {{50, 50, {128, 128, 255}}, {20, 20, {255, 0, 0}}, {80, 80, {128, 128, 255}}}},
      // A knockout group inside a knockout group: its own elements knock out, and it knocks
      // out the outer red.
      {"nested knockout", "", "<< /S /Transparency /I true /K true >>",
       "1 0 0 rg 10 10 50 50 re f /Fm1 Do", "<< /S /Transparency /I true /K true >>",
       "/A gs 0 1 0 rg 40 40 20 20 re f 0 0 1 rg 40 40 50 50 re f",
       {{50, 50, {128, 128, 255}}, {20, 20, {255, 0, 0}}, {80, 80, {128, 128, 255}}}},
  };
  for (const Case& c : cases) {
    testing::TestEngine engine;
    PageSpec spec;
    spec.resources = std::string("<< ") + kGraphicsStates + " /XObject << /Fm0 5 0 R >> >>";
    spec.streams[5] = {Form(c.group), c.content};
    spec.streams[6] = {Form(c.inner.empty() ? "<< /S /Transparency >>" : c.inner),
                       c.inner_content};
    spec.content = std::string(c.page_content) + " /Fm0 Do";
    RenderedPage page(engine.Context(), spec);
    ASSERT_FALSE(page.error) << c.name;
    for (const Probe& p : c.probes) {
      const Rgb got = page.User(p.x, p.y);
      EXPECT_TRUE(Near(got, p.want)) << c.name << " at " << p.x << "," << p.y << ": " << got.r
                                     << " " << got.g << " " << got.b;
    }
  }
}

// A clip layer (a clip that is not a rectangle) inside a knockout group: the elements under
// it knock out the group's earlier ones, and nothing outside the clip changes.
TEST(KnockoutGroupTest, ClipLayerInsideKnockoutGroupKnocksOutUnderItsMask) {
  testing::TestEngine engine;
  PageSpec spec;
  spec.resources = std::string("<< ") + kGraphicsStates + " /XObject << /Fm0 5 0 R >> >>";
  // A triangle clip over the lower left half; half-transparent blue under it.
  spec.streams[5] = {Form("<< /S /Transparency /I true /K true >>"),
                     "1 0 0 rg 0 0 100 100 re f 0 0 m 100 0 l 0 100 l h W n "
                     "/A gs 0 0 1 rg 0 0 100 100 re f"};
  spec.streams[6] = {Form("<< /S /Transparency >>"), ""};
  spec.content = "/Fm0 Do";
  RenderedPage page(engine.Context(), spec);
  ASSERT_FALSE(page.error);
  EXPECT_TRUE(Near(page.User(20, 20), {128, 128, 255}));
  EXPECT_TRUE(Near(page.User(80, 80), {255, 0, 0}));
}

// Every element of a knockout group works over its whole rectangle: a group of many large
// elements takes long enough that the other tasks must get the processor while it is drawn.
TEST(KnockoutGroupTest, ManyLargeElementsLetTheOtherTasksRun) {
  testing::TestEngine engine;
  std::string elements;
  for (int i = 0; i < 30; ++i) elements += (i % 2 == 0 ? "1 0 0 rg" : "0 0 1 rg") + std::string(" 0 0 400 400 re f ");
  PageSpec spec;
  spec.resources = "<< /XObject << /Fm0 5 0 R >> >>";
  spec.streams[5] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 400 400] "
                     "/Group << /S /Transparency /I true /K true >> >>",
                     elements};
  spec.content = "/Fm0 Do";
  testing::RenderedPageOptions options;
  options.width = 400;
  options.height = 400;
  Rgb centre{};
  const int turns = testing::TurnsOfOtherTaskDuring(engine.Context(), [&](EngineContext& c) {
    const RenderedPage page(c, spec, options);
    centre = page.At(200, 200);
  });
  // The last element knocked out all before it.
  EXPECT_TRUE(Near(centre, {0, 0, 255}));
  EXPECT_GE(turns, 10);
}

}  // namespace
}  // namespace scryva
