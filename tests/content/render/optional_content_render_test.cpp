// A page whose optional content is turned off in the default view: the renderer leaves
// hidden marked content and hidden forms out of the picture.

#include <gtest/gtest.h>

#include <string>

#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// The red channel of user points (5, 5), (25, 5), (45, 5) and (65, 5) of a 100 x 100 page
// drawn at 72 dpi: 0 where something black was painted, 255 where the page is white.
std::string Probe(const testing::PageSpec& spec) {
  testing::TestEngine engine;
  const testing::RenderedPage page(engine.Context(), spec);
  if (page.error) return "error " + std::to_string(page.error->code);
  std::string reds;
  for (int32_t x : {5, 25, 45, 65}) reds += std::to_string(page.User(x, 5).r) + " ";
  return reds;
}

TEST(OptionalContentRenderTest, HiddenLayersAndFormsAreLeftOut) {
  testing::PageSpec spec;
  spec.catalog_entries = "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >>";
  spec.resources =
      "<< /Properties << /Off 5 0 R /On 6 0 R >> /XObject << /FmOff 7 0 R /FmOn 8 0 R >> >>";
  spec.objects[5] = "<< /Type /OCG /Name (off) >>";
  spec.objects[6] = "<< /Type /OCG /Name (on) >>";
  spec.streams[7] = {"<< /Subtype /Form /BBox [0 0 100 100] /OC 5 0 R >>", "40 0 10 10 re f"};
  spec.streams[8] = {"<< /Subtype /Form /BBox [0 0 100 100] /OC 6 0 R >>", "60 0 10 10 re f"};
  spec.content =
      "/OC /Off BDC 0 0 10 10 re f EMC /OC /On BDC 20 0 10 10 re f EMC /FmOff Do /FmOn Do";
  EXPECT_EQ(Probe(spec), "255 0 255 0 ");
  // Without the configuration every layer shows.
  spec.catalog_entries.clear();
  EXPECT_EQ(Probe(spec), "0 0 0 0 ");
}

}  // namespace
}  // namespace scryva
