// The time from a Next Page (and a Zoom In) command until the page is shown complete, in the
// document view of the program's page renderer, on multi-page corpus files at fit page in a
// 1,024 x 768 window; beside it `mutool draw` of the same pages at the same size, one process
// per file in the same run (its start and open taken out: see TimeMutool). Prints, per file, the median milliseconds per page of each and
// their ratio (left out, as 0, where mutool's difference is below a millisecond), then the
// medians over all files and the ratio of the totals over every turn.
// Usage: viewer_navigation_bench [CORPUS_DIR] [FILES] [PAGES]   (defaults: the pdfjs corpus,
// 20 files, at most 8 turns per file)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/corpus_manifest.h"
#include "tests/viewer/support/probe_viewer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/open/open_command.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

int QpdfPages(const std::string& path) {
  return std::atoi(Run("qpdf --show-npages '" + path + "' 2>/dev/null").c_str());
}

bool Settled(RenderedDocumentView& view) {
  const PageViewOwner::Counts& counts = view.State().render_jobs.counts;
  return counts.waiting + counts.claimed + counts.rendering == 0 && view.Queue().IsIdle();
}

struct FileFigures {
  std::vector<double> next_ms;
  std::vector<double> zoom_ms;
  bool opened = false;
};

// Next Page `turns` times, then Zoom In three times, each timed until the view has settled.
FileFigures TimeViewer(const std::string& path, int turns) {
  FileFigures figures;
  testing::ProbeViewer viewer("");
  viewer.host.usable_screen = {0, 0, 1024, 800};
  if (!viewer.Create()) return figures;
  ViewerSession& session = viewer.Session();
  ContentPageSlotRenderer renderer(viewer.host);
  session.make_document_view = &MakeRenderedDocumentView;
  session.page_slot_renderer = &renderer;
  if (!viewer.Start()) return figures;
  EngineContext& ctx = viewer.Context().Engine();
  HostCallDestroyTimer(ctx, session.Host(), session.start_timer);
  HostCallSetWindowRect(ctx, session.Window(kDocumentWindow), {0, 0, 1024, 768});
  const std::u16string wide(path.begin(), path.end());
  if (!OpenDocumentByPath(session, wide.c_str())) return figures;
  auto* view = static_cast<RenderedDocumentView*>(session.document_view.Get());
  if (view == nullptr) return figures;
  figures.opened = true;
  viewer.host.FireTimersUntil([&] { return Settled(*view); }, 1'000'000);
  const auto timed = [&](uint32_t command) {
    const Clock::time_point start = Clock::now();
    ViewerCommand(viewer.Context(), command);
    viewer.host.FireTimersUntil([&] { return Settled(*view); }, 1'000'000);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  for (int turn = 0; turn < turns; ++turn) figures.next_ms.push_back(timed(kCommandNextPage));
  for (int zoom = 0; zoom < 3; ++zoom) figures.zoom_ms.push_back(timed(kCommandZoomIn));
  return figures;
}

// Without an output mutool renders the pages and writes nothing, as the viewer's surfaces are
// not written anywhere either. The best of three runs: the machine may be shared.
double TimeMutoolRange(const std::string& path, int first, int last) {
  const std::string command = "mutool draw -q -w 1024 -h 768 '" + path + "' " +
                              std::to_string(first) + "-" + std::to_string(last) +
                              " >/dev/null 2>&1";
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    Run(command);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// mutool draws pages 2 .. turns + 1 fitted into 1,024 x 768 in one process, and page 2 alone
// in another: the difference per further page leaves the process's start and the file's open
// out, as the viewer's figures leave its open out.
double TimeMutool(const std::string& path, int turns) {
  const double one = TimeMutoolRange(path, 2, 2);
  const double all = TimeMutoolRange(path, 2, turns + 1);
  return std::max(all - one, 0.0) / (turns - 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : "/work/shared/corpus/pdfjs";
  const int wanted = argc > 2 ? std::atoi(argv[2]) : 20;
  const int most_turns = argc > 3 ? std::atoi(argv[3]) : 8;
  std::vector<double> ours_next, ours_zoom, reference;
  // Over every turn of every file: short pages make a single file's difference noisy.
  double ours_total = 0;
  double reference_total = 0;
  int used = 0;
  std::printf("%-44s %6s %10s %10s %10s %7s\n", "file", "pages", "next ms", "zoom ms",
              "mutool ms", "ratio");
  for (const std::string& name : bench::UnencryptedManifestFiles(corpus)) {
    if (used == wanted) break;
    const std::string path = corpus + "/" + name;
    const int pages = QpdfPages(path);
    // Three pages at least: two turns separate mutool's per-page time from its start.
    if (pages < 3) continue;
    const int turns = std::min(pages - 1, most_turns);
    const FileFigures figures = TimeViewer(path, turns);
    if (!figures.opened) continue;
    const double next = Median(figures.next_ms);
    const double zoom = Median(figures.zoom_ms);
    const double mutool = TimeMutool(path, turns);
    ++used;
    for (const double ms : figures.next_ms) ours_total += ms;
    reference_total += mutool * turns;
    ours_next.push_back(next);
    ours_zoom.push_back(zoom);
    reference.push_back(mutool);
    std::printf("%-44.44s %6d %10.2f %10.2f %10.2f %7.2f\n", name.c_str(), pages, next, zoom,
                mutool, mutool >= 1 ? next / mutool : 0.0);
  }
  const double next = Median(ours_next);
  const double mutool = Median(reference);
  std::printf("files: %d\n", used);
  std::printf("median Next Page until shown (ms)            %10.2f\n", next);
  std::printf("median Zoom In until shown (ms)              %10.2f\n", Median(ours_zoom));
  std::printf("median mutool draw per page (ms)             %10.2f\n", mutool);
  std::printf("ratio of the medians, Next Page / mutool      %10.2f\n",
              mutool > 0 ? next / mutool : 0.0);
  std::printf("ratio of the totals, Next Page / mutool       %10.2f\n",
              reference_total > 0 ? ours_total / reference_total : 0.0);
  return 0;
}
