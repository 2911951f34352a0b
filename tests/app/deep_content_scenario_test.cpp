// Pages nested one construct deep draw in the whole program as their flat twins draw (the
// same pixels without the depth), on the Pocket PC, the Smartphone and the desktop's screen,
// and Find reads the word after the deep part: 2,000 whole-page clips, 2,000 nested q, a
// chain of 2,000 forms. The reflow view shows each deep page as its twin too, and Find
// reads the word in its column. The deep work continues on fresh stacks; it once ran out of
// the workers' sixteen stack slots and the page stayed blank.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/support/deep_content_pages.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using scryva::testing::DeepKind;
using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

// Every kind goes 2,000 deep. A chain of forms holds each open form's recorded list and
// replay state until it ends: the handheld's memory budget once ran out near 400 levels,
// when each held some 20 KB (a recorder's and a replay's full recent-operator caches and a
// 4 KB block for a list of three operators).
constexpr int kDeepDepth = 2'000;

const NamedScreen kDeepScreens[] = {{"pocketpc", Device::kPocketPC, {}},
                                    {"smartphone", Device::kSmartphone, {}},
                                    {"desktop", Device::kDesktop, {573, 764}}};

const DeepKind kDeepKinds[] = {DeepKind::kClips, DeepKind::kStates, DeepKind::kForms};

// What the program showed: the page once drawn, and after Find "needle" (where Find runs).
struct DeepPageSeen {
  std::vector<ui::ColorRef> drawn;
  std::vector<ui::ColorRef> found;
  bool highlighted = false;
};

fs::path WriteDeepPage(const testing::TempTree& folder, DeepKind kind, bool flat) {
  const fs::path path = folder.Root() / (std::string(scryva::testing::DeepKindName(kind)) +
                                         (flat ? "-flat.pdf" : "-deep.pdf"));
  std::ofstream(path, std::ios::binary)
      << scryva::testing::WriteDeepContentDocument(kind, kDeepDepth, flat);
  return path;
}

// The page shown once drawn and, where Find runs, after it: in the page view through the Find
// box, in the reflow view (`reflowed`) by Find Next in the column.
DeepPageSeen ShowDeepPage(const NamedScreen& screen, const fs::path& pdf, bool find,
                          bool reflowed, const std::string& shot) {
  ui::HeadlessWorld world;
  AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
  DeepPageSeen seen;
  if (reflowed) {
    device.Script("wait 3000\n");
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandReflow); });
  }
  device.Script("wait 3000\nshot " + shot + "\n");
  device.Step([&](ShellState& state) { seen.drawn = testing::ScreenPixels(state.system); });
  if (find) {
    if (reflowed) {
      device.Step([](ShellState& state) { testing::FindNextWord(state, u"needle"); });
    } else {
      device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindText); });
      device.Script("type needle\nkey f1\n");
    }
    device.Script("wait 3000\nshot " + shot + "_found\n");
    device.Step([&](ShellState& state) {
      seen.found = testing::ScreenPixels(state.system);
      seen.highlighted = testing::MatchShown(state);
    });
  }
  device.Run(u"\"" + testing::Utf16Path(pdf) + u"\"");
  return seen;
}

TEST(DeepContentScenario, DeepPagesDrawAsTheirFlatTwinsAndFindReadsPastThem) {
  for (const NamedScreen& screen : kDeepScreens) {
    for (const DeepKind kind : kDeepKinds) {
      const std::string name = screen.name + " " + scryva::testing::DeepKindName(kind);
      SCOPED_TRACE(name);
      testing::TempTree folder("deep-content-" + screen.name + "-" +
                               scryva::testing::DeepKindName(kind));
      // The Smartphone's Find takes its text otherwise; its screen is compared.
      const bool find = screen.device != Device::kSmartphone;
      const std::string shot =
          "deep_" + screen.name + "_" + scryva::testing::DeepKindName(kind);
      const fs::path flat_pdf = WriteDeepPage(folder, kind, true);
      const fs::path deep_pdf = WriteDeepPage(folder, kind, false);
      const DeepPageSeen flat = ShowDeepPage(screen, flat_pdf, find, false, shot + "_flat");
      const DeepPageSeen deep = ShowDeepPage(screen, deep_pdf, find, false, shot + "_deep");
      ASSERT_FALSE(flat.drawn.empty());
      EXPECT_TRUE(deep.drawn == flat.drawn) << "the deep page is not drawn as its flat twin";
      if (find) {
        EXPECT_TRUE(flat.highlighted);
        EXPECT_TRUE(deep.highlighted) << "Find did not find the word after the deep part";
        // The page stays drawn under the match.
        EXPECT_TRUE(deep.found == flat.found) << "the page after Find differs from its twin's";
      }
      const DeepPageSeen flat_column =
          ShowDeepPage(screen, flat_pdf, find, true, shot + "_reflow_flat");
      const DeepPageSeen deep_column =
          ShowDeepPage(screen, deep_pdf, find, true, shot + "_reflow_deep");
      ASSERT_FALSE(flat_column.drawn.empty());
      EXPECT_TRUE(deep_column.drawn == flat_column.drawn)
          << "the reflowed deep page differs from its flat twin's";
      if (!find) continue;
      EXPECT_TRUE(flat_column.highlighted);
      EXPECT_TRUE(deep_column.highlighted) << "Find did not find the word in the column";
      EXPECT_TRUE(deep_column.found == flat_column.found)
          << "the column after Find differs from its twin's";
    }
  }
}

}  // namespace
}  // namespace scryva::app
