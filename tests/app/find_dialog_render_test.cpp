// A dialog in front of the page does not restart the page's drawing: on the Pocket PC the
// Find dialog raises the input panel when it opens and lowers it when it goes, and the main
// window behind it once followed the panel each time, so that a page that takes seconds to
// draw was drawn twice more for a Find that was cancelled, and again for every Find.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/dialog_support.h"
#include "tests/support/deep_content_pages.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;

const NamedScreen kFindRenderScreens[] = {{"pocketpc", Device::kPocketPC, {}},
                                          {"desktop", Device::kDesktop, {573, 764}}};

uint32_t RendersStarted(ShellState& state) {
  auto* view =
      dynamic_cast<RenderedDocumentView*>(state.context->Session().document_view.Get());
  return view != nullptr ? view->State().render_jobs.counts.renders_started : 0;
}

TEST(FindDialogRender, OpeningAndCancellingFindLeavesThePageDrawn) {
  for (const NamedScreen& screen : kFindRenderScreens) {
    SCOPED_TRACE(screen.name);
    testing::TempTree folder("find-dialog-render-" + screen.name);
    ui::HeadlessWorld world;
    AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
    uint32_t drawn = 0, cancelled = 0, found = 0;
    device.Script("wait 3000\n");
    device.Step([&](ShellState& state) { drawn = RendersStarted(state); });
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindText); });
    device.Script("wait 1000\nshot find_render_" + screen.name + "_dialog\nkey f2\nwait 3000\n");
    device.Step([&](ShellState& state) { cancelled = RendersStarted(state); });
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindText); });
    device.Script("type needle\nkey f1\nwait 3000\nshot find_render_" + screen.name +
                  "_found\n");
    device.Step([&](ShellState& state) { found = RendersStarted(state); });
    const std::string pdf = scryva::testing::WriteDeepContentDocument(
        scryva::testing::DeepKind::kStates, 10, /*flat=*/true);
    const std::filesystem::path path = folder.Root() / "page.pdf";
    std::ofstream(path, std::ios::binary) << pdf;
    device.Run(u"\"" + testing::Utf16Path(path) + u"\"");

    EXPECT_GT(drawn, 0u);
    EXPECT_EQ(cancelled, drawn) << "the Find dialog's coming and going drew the page again";
    EXPECT_EQ(found, drawn) << "a Find drew the page again";
  }
}

}  // namespace
}  // namespace scryva::app
