// What the reader sees of a reflowed page, in the whole program on the desktop's screen
// (573 x 764) and on the Pocket PC: text whose codes read as control characters, text filled
// with a shading pattern and a line that switches fonts inside one text object each fill the
// reflow view as the same text drawn plainly does (real letters, a solid colour, one string
// per array), glyph for glyph. Each screen is written to the screens directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/dialog_support.h"
#include "tests/document/reflow/ink_pages.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

const NamedScreen kInkScreens[] = {{"desktop", Device::kPocketPC, {573, 764}},
                                   {"ppc", Device::kPocketPC, {}}};

// The painted pixels of the screen's middle, between the title bar and the bars at the
// bottom: those whose green falls below 200. Black and the pattern's dark reds and blues,
// none of which holds green, paint the same pixels for the same glyphs.
size_t PaintedMiddlePixels(const ui::Dib& screen) {
  size_t painted = 0;
  for (int32_t y = 28; y < screen.Height() - 56; ++y) {
    const uint8_t* row = screen.Row(y);
    for (int32_t x = 0; x < screen.Width(); ++x) painted += row[4 * static_cast<size_t>(x) + 1] < 200;
  }
  return painted;
}

// The painted pixels of the file's page in the reflow view.
size_t PaintedInReflow(const NamedScreen& screen, const std::string& name,
                       const scryva::testing::PageSpec& spec) {
  testing::TempTree folder("reflow-ink-" + screen.name + "-" + name);
  const fs::path path = folder.Root() / (name + ".pdf");
  std::ofstream(path, std::ios::binary) << scryva::testing::WritePageSpec(spec);
  ui::HeadlessWorld world;
  AppDevice device(world, screen.device, 1, 32, true, Entries::kDocument, screen.size);
  size_t painted = 0;
  device.Script("wait 3000\n");
  device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandReflow); });
  device.Script("wait 3000\nshot reflow_ink_" + screen.name + "_" + name + "\n");
  device.Step([&](ShellState&) { painted = PaintedMiddlePixels(device.System().Screen()); });
  device.Run(u"\"" + testing::Utf16Path(path) + u"\"");
  return painted;
}

struct InkCase {
  std::string name;
  scryva::testing::PageSpec page;
  // The same text drawn plainly.
  scryva::testing::PageSpec plain;
};

TEST(ReflowColumnInkScenario, EveryGlyphShowsAsThePlainlyDrawnTextDoes) {
  const InkCase cases[] = {
      {"control", scryva::testing::ControlCodedPage(), scryva::testing::ControlCodedPage(true)},
      // Codes that read as nothing: words parted by gaps, and every glyph a string.
      {"gaps", scryva::testing::ControlCodedPage(false, 0, scryva::testing::WordParting::kGaps),
       scryva::testing::ControlCodedPage(true, 0, scryva::testing::WordParting::kGaps)},
      {"glyph_strings",
       scryva::testing::ControlCodedPage(false, 0, scryva::testing::WordParting::kGlyphStrings),
       scryva::testing::ControlCodedPage(true, 0, scryva::testing::WordParting::kGlyphStrings)},
      {"shading", scryva::testing::ShadingFilledPage(), scryva::testing::ShadingFilledPage(false)},
      {"date", scryva::testing::FontSwitchingDatePage(),
       scryva::testing::FontSwitchingDatePage(false)},
  };
  for (const NamedScreen& screen : kInkScreens) {
    for (const InkCase& c : cases) {
      SCOPED_TRACE(screen.name + ", " + c.name);
      const size_t plain = PaintedInReflow(screen, c.name + "_plain", c.plain);
      const size_t painted = PaintedInReflow(screen, c.name, c.page);
      // A line of bar glyphs paints hundreds of pixels.
      ASSERT_GT(plain, 300u);
      EXPECT_NEAR(static_cast<double>(painted) / static_cast<double>(plain), 1.0, 0.05)
          << "painted " << painted << ", plainly drawn " << plain;
    }
  }
}

}  // namespace
}  // namespace scryva::app
