// The vertical thumb dragged with the pen and let go, in continuous mode over pages of very
// different sizes: once the view has settled, the thumb the screen shows stands where it was
// dropped. The thumb is read off the screen, as the user sees it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;

// Strips, letters and posters in turn, each page with a grey block: the pages around any
// point of the document differ from the average page by far.
void WriteMixedPages(const std::filesystem::path& path) {
  const char* const boxes[] = {"50 400",   "2384 3370", "612 792",
                               "100 1200", "1190 842",  "300 400"};
  constexpr int kPages = 90;
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < kPages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                          std::to_string(kPages) + " >>");
  for (int i = 0; i < kPages; ++i) {
    writer.AddObject(3 + 2 * i, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ") +
                                    boxes[(i * 5) % 6] + "] /Contents " +
                                    std::to_string(4 + 2 * i) + " 0 R >>");
    writer.AddStream(4 + 2 * i, "<<>>", "0.7 g 10 10 30 30 re f");
  }
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

// The vertical bar of the document window, in screen coordinates, and the thumb on it.
struct Bar {
  int32_t x = 0;       // the bar's middle column
  int32_t top = 0;     // the track's ends, inside the arrows
  int32_t bottom = 0;
};

Bar DocumentBar(ShellState& state) {
  auto* window = dynamic_cast<AppHostWindow*>(state.context->Session().Window(kDocumentWindow));
  Bar bar;
  if (window == nullptr) return bar;
  ui::Rect client;
  state.system.GetClientRect(window->Handle(), client);
  const ui::Point origin = state.system.ClientToScreen(window->Handle(), {0, 0});
  const int32_t width = state.system.GetSystemMetrics(ui::SM_CXVSCROLL);
  const int32_t arrow = std::min(width, client.Height() / 2);
  bar.x = origin.x + client.right + width / 2;
  bar.top = origin.y + arrow;
  bar.bottom = origin.y + client.bottom - arrow;
  return bar;
}

// The first and last rows of the thumb as the screen shows it (none: no thumb).
std::optional<std::pair<int32_t, int32_t>> ThumbOnScreen(ShellState& state, const Bar& bar) {
  const ui::ColorRef thumb = ui::GetSysColor(ui::COLOR_GRAYTEXT);
  const ui::Dib& screen = state.system.Screen();
  std::optional<std::pair<int32_t, int32_t>> seen;
  for (int32_t y = bar.top; y < bar.bottom; ++y) {
    if (screen.GetPixel(bar.x, y) != thumb) continue;
    if (!seen) seen = std::pair{y, y};
    seen->second = y;
  }
  return seen;
}

// Whether the viewer still has tasks to run (its time-slice timer stands while it has).
bool ViewerHasWork(ShellState& state) {
  return state.context->Session().time_slice_timer != nullptr;
}

// How many times, a second apart, the thumb is looked for once the view should have settled.
constexpr int kLooksForSettledView = 30;

struct Drop {
  int per_mille = 0;
  int32_t dropped = 0;  // the thumb's top row where the pen let it go
  int32_t settled = -1;
};

// Drags the thumb to each fraction of the free track in turn and lets it go; records where
// the thumb's top was dropped and where it stands once the pages there are drawn.
std::vector<Drop> DropThumb(Device device, ui::Size size, const std::string& doc,
                            const std::vector<int>& per_milles, const std::string& name) {
  ui::HeadlessWorld world;
  AppDevice app(world, device, 1, 32, true, Entries::kDocument, size);
  for (const uint32_t command : {kCommandContinuous, kCommandFitWidth}) {
    app.Step([command](ShellState& state) { ViewerCommand(*state.context, command); }, 3000);
  }
  app.Script("wait 3000\n");
  // Every step is queued before the program runs: each finds its own drop by index.
  std::vector<Drop> drops(per_milles.size());
  for (size_t i = 0; i < per_milles.size(); ++i) {
    const int per_mille = per_milles[i];
    drops[i].per_mille = per_mille;
    app.Step(
        [&drops, i, per_mille](ShellState& state) {
          const Bar bar = DocumentBar(state);
          const auto thumb = ThumbOnScreen(state, bar);
          if (!thumb) return;
          const int32_t length = thumb->second - thumb->first + 1;
          const int32_t free_track = bar.bottom - bar.top - length;
          const int32_t target = bar.top + free_track * per_mille / 1000;
          const int32_t grab = length / 2;
          ui::WindowSystem& s = state.system;
          s.InjectPen(ui::WindowSystem::PenAction::kDown, {bar.x, thumb->first + grab});
          for (int move = 1; move <= 4; ++move) {
            const int32_t y = thumb->first + (target - thumb->first) * move / 4 + grab;
            s.InjectPen(ui::WindowSystem::PenAction::kMove, {bar.x, y});
          }
          s.InjectPen(ui::WindowSystem::PenAction::kUp, {bar.x, target + grab});
          drops[i].dropped = target;
        },
        1500);
    app.Script("wait 2500\nshot thumb_drop_" + name + "_" + std::to_string(per_mille) + "\n");
    // Work runs in slices between timer ticks: on a loaded machine a slice does less, so the
    // view may still be drawing here. The thumb is read once no work is left.
    for (int look = 0; look < kLooksForSettledView; ++look) {
      app.Step(
          [&drops, i](ShellState& state) {
            if (drops[i].settled >= 0 || ViewerHasWork(state)) return;
            if (const auto thumb = ThumbOnScreen(state, DocumentBar(state)))
              drops[i].settled = thumb->first;
          },
          look == 0 ? 0 : 1000);
    }
  }
  app.Run(u"\"" + std::u16string(doc.begin(), doc.end()) + u"\"");
  return drops;
}

TEST(ThumbDropScenario, ADroppedThumbStaysWhereItWasDroppedOnPagesOfMixedSizes) {
  testing::TempTree folder("thumb-drop");
  WriteMixedPages(folder.Root() / "mixed.pdf");
  const std::string doc = (folder.Root() / "mixed.pdf").string();
  const struct {
    const char* name;
    Device device;
    ui::Size size;
  } screens[] = {
      {"desktop", Device::kDesktop, {800, 700}},
      {"pocketpc", Device::kPocketPC, {}},
  };
  for (const auto& screen : screens) {
    const std::vector<Drop> drops =
        DropThumb(screen.device, screen.size, doc, {150, 585, 680, 920}, screen.name);
    for (const Drop& drop : drops) {
      ASSERT_GT(drop.dropped, 0) << screen.name << ": no thumb at " << drop.per_mille;
      ASSERT_GE(drop.settled, 0) << screen.name << ": the view never settled after the drop at "
                                 << drop.per_mille;
      EXPECT_NEAR(drop.settled, drop.dropped, 2)
          << screen.name << ", dropped at " << drop.per_mille << " per mille of the track";
    }
  }
}

}  // namespace
}  // namespace scryva::app
