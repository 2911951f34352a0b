// Text drawn by forms, reflowed with scryva-tool reflow --width: each page is set beside the
// same text shown straight on the page at the same places and sizes. The column the user sees
// must be the same picture, and the placed text the same lines in the same order: a form
// whose text the reflowed draw left out, or that put the draw's count of content out of step
// with the layout's, blanks the column from the form on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/document/reflow/reflow_fixture.h"
#include "tests/document/reflow/reflow_tool_fixture.h"
#include "tests/support/png_image.h"

namespace scryva {
namespace {

using testing::ShowAt;

// Font F1 on the page and F7 in the forms (both Helvetica), forms Fm (object 20) and, inside
// it, Fi (object 21).
testing::PageSpec FormPage(const std::string& content, const std::string& outer,
                           const std::string& outer_matrix, const std::string& inner = "",
                           const std::string& inner_matrix = "1 0 0 1 0 0") {
  testing::PageSpec spec = testing::ReflowPageSpec(content);
  spec.resources = "<< /Font << /F1 5 0 R >> /XObject << /Fm 20 0 R >> >>";
  spec.streams[20] = {"<< /Type /XObject /Subtype /Form /BBox [-2000 -2000 2000 2000] /Matrix [" +
                          outer_matrix +
                          "] /Resources << /Font << /F7 5 0 R >> /XObject << /Fi 21 0 R >> >> >>",
                      outer};
  spec.streams[21] = {"<< /Type /XObject /Subtype /Form /BBox [-2000 -2000 2000 2000] /Matrix [" +
                          inner_matrix + "] /Resources << /Font << /F7 5 0 R >> >> >>",
                      inner};
  return spec;
}

struct FormCase {
  std::string name;
  testing::PageSpec with_forms;
  // The same text shown on the page itself.
  std::string flat;
  std::string placed_text;
};

std::vector<FormCase> Cases() {
  std::vector<FormCase> cases;
  // A producer's whole page inside one form.
  cases.push_back(
      {"page_in_one_form",
       FormPage("q /Fm Do Q\n",
                ShowAt(72, 700, "Charlie opens the page", 24, "F7") +
                    ShowAt(72, 600, "and Delta ends it", 24, "F7"),
                "1 0 0 1 0 0"),
       ShowAt(72, 700, "Charlie opens the page", 24) + ShowAt(72, 600, "and Delta ends it", 24),
       "Charlie opens\nthe page\n\nand Delta ends\nit\n"});
  // Text before, inside and after a form.
  cases.push_back(
      {"before_inside_after",
       FormPage(ShowAt(72, 750, "Alpha before the form", 24) + "q /Fm Do Q\n" +
                    ShowAt(72, 600, "Lima after the form", 24),
                ShowAt(72, 700, "Charlie inside a form", 24, "F7"), "1 0 0 1 0 0"),
       ShowAt(72, 750, "Alpha before the form", 24) + ShowAt(72, 700, "Charlie inside a form", 24) +
           ShowAt(72, 600, "Lima after the form", 24),
       "Alpha before\nthe form\n\nCharlie inside a\nform\n\nLima after the\nform\n"});
  // A form with its own matrix and resources, drawn under a cm, holding another form with a
  // matrix of its own, and text after both forms.
  cases.push_back(
      {"nested_with_matrices",
       FormPage(ShowAt(72, 750, "Alpha before the form", 24) + "q 1 0 0 1 10 -20 cm /Fm Do Q\n" +
                    ShowAt(72, 300, "Lima after the form", 24),
                ShowAt(0, 900, "Charlie in the outer form", 48, "F7") + "q /Fi Do Q\n" +
                    ShowAt(0, 700, "Echo after the inner form", 48, "F7"),
                "0.5 0 0 0.5 100 100", ShowAt(0, 400, "Delta in the inner form", 12, "F7"),
                "2 0 0 2 0 0"),
       ShowAt(72, 750, "Alpha before the form", 24) +
           ShowAt(110, 530, "Charlie in the outer form", 24) +
           ShowAt(110, 480, "Delta in the inner form", 12) +
           ShowAt(110, 430, "Echo after the inner form", 24) +
           ShowAt(72, 300, "Lima after the form", 24),
       "Alpha before\nthe form\n\nCharlie in the\nouter form\nDelta in the inner form\n\n"
       "Echo after the\ninner form\n\nLima after the\nform\n"});
  return cases;
}

class ReflowFormTextTest : public testing::ReflowToolTest {
 protected:
  std::optional<testing::RgbImage> Column(const testing::PageSpec& spec, const std::string& name) {
    const std::string path = scratch_.File(name + ".png");
    const std::string out = Run(spec, " --width 240 -o " + path);
    EXPECT_EQ(out.substr(0, 10), "0\nheight: ") << name << ": " << out;
    return testing::ReadRgbPng(path);
  }
  // The placed text, without the exit code and the summary line.
  std::string PlacedText(const testing::PageSpec& spec) {
    const std::string out = Run(spec, " --width 240 --text");
    const size_t summary = out.find('\n', 2);
    return summary == std::string::npos ? out : out.substr(summary + 1);
  }
};

size_t DarkPixels(const testing::RgbImage& image) {
  size_t dark = 0;
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    dark += image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] < 3 * 128;
  }
  return dark;
}

TEST_F(ReflowFormTextTest, FormsDrawTheirTextAndWhatFollowsThemAsTheFlatPageDoes) {
  for (const FormCase& c : Cases()) {
    EXPECT_EQ(PlacedText(c.with_forms), c.placed_text) << c.name;
    const std::optional<testing::RgbImage> forms = Column(c.with_forms, c.name);
    const std::optional<testing::RgbImage> flat =
        Column(testing::ReflowPageSpec(c.flat), c.name + "_flat");
    ASSERT_TRUE(forms && flat) << c.name;
    ASSERT_EQ(forms->width, flat->width) << c.name;
    ASSERT_EQ(forms->height, flat->height) << c.name;
    // The flat page's column is no blank picture either.
    EXPECT_GT(DarkPixels(*flat), 1000u) << c.name;
    // A form's matrices round a glyph's place a little differently from the flat page's:
    // edges may shade apart, a missing or moved letter may not.
    size_t differing = 0;
    for (size_t i = 0; i < forms->pixels.size(); ++i) {
      differing += std::abs(forms->pixels[i] - flat->pixels[i]) > 96;
    }
    EXPECT_LE(differing, DarkPixels(*flat) / 100) << c.name << ": dark pixels "
                                                  << DarkPixels(*forms) << " beside "
                                                  << DarkPixels(*flat);
  }
}

}  // namespace
}  // namespace scryva
