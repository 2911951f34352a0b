// What the reflow's page analysis costs beside what a page costs anyway: per text page, the
// analysis (image and link pass, then the capture into blocks) beside the page's plain text
// capture and its render at 96 dpi, in one process over content recorded once up front, as the
// viewer's page content cache holds it. Then two generated pages: a dense two-column page,
// and a page of 5,000 links over 10,000 runs (every run meets every link rectangle). Best of
// three runs of each; prints the times and both ratios (analysis / capture, analysis / render).
// For each corpus page it also shows the page reflowed as the viewer first shows it (analysis,
// layout and reflowed draw into a window 480 pixels wide at 96 dpi) and as a resize to 360
// pixels shows it (the analysis cached), each over the plain render, with the replays of the
// content the layout took; the same for the two generated pages.
// The corpus folder is the first argument (default the shared corpus).

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "colour/icc/builtin_profiles.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "document/reflow/reflow_build.h"
#include "document/reflow/reflow_page.h"
#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
#include "pdf/io/file_data_source.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "raster/group_painter.h"
#include "raster/paint_extent.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"

namespace {

using namespace scryva;

constexpr int kRepeats = 3;
constexpr int kPagesPerFile = 5;
constexpr const char* kFiles[] = {"tracemonkey.pdf", "issue13447.pdf", "issue13242.pdf",
                                  "issue6132.pdf", "pdfjs_wikipedia.pdf", "bug1992868.pdf"};

// Walks every run and keeps nothing: what a capture costs before anyone uses its text.
class PlainCapture final : public TextCaptureConsumer {
 public:
  PlainCapture(TextPageContext& page, const ContentScope* resources, int32_t index)
      : TextCaptureConsumer(page, resources, index, false, false) {}
  bool BeginShow(bool duplicate, bool, bool on_page) override { return !duplicate && on_page; }
  void EndShow() override {}
  bool BeginRun(const uint8_t*, const uint8_t*, const CodeMapping&, bool, bool,
                RunRelation) override {
    return true;
  }
  void EndRun(bool) override {}
  bool BeginGlyph(bool, bool) override { return true; }
  void EndGlyph() override {}
  void AddCharacter(uint32_t, bool, bool) override { ++characters; }
  RunRelation ResolveAmbiguousRelation() override { return kRelationWordBreak; }
  bool GetRelationParameter() override { return false; }
  uint64_t characters = 0;
};

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

struct Times {
  double analysis = 0;
  double capture = 0;
  double render = 0;
  // Shown reflowed: first at 480 pixels, then resized to 360.
  double first_show = 0;
  double relayout = 0;
  uint32_t replays = 0;
  bool fallback = false;
  size_t blocks = 0;
  bool whole_page = false;
  // The render stopped with an error (its time is then of what it drew).
  bool render_failed = false;
};

// Lays page `index` out for a window `pixels` wide at 96 dpi and draws the column.
ReflowedPageHandle ShowReflowed(EngineContext& ctx, const ReflowSources& sources,
                                RecordedTextPageSource& source, int32_t index, int32_t pixels) {
  const double scale = 96.0 / 72.0;
  ReflowPlacement placement;
  placement.page = index;
  placement.reflow_width = static_cast<Fixed>((pixels - 6) / scale * 65536);
  ReflowedPageHandle page = MakeReflowedPage(sources, placement);
  if (page->whole_page) return page;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  const int32_t height = std::min(30000, static_cast<int32_t>(page->height / 65536.0 * scale) + 7);
  const Fixed s = static_cast<Fixed>(scale * 65536);
  const FixedMatrix matrix{s, 0, 0, -s, 3 * kFixedOne, 3 * kFixedOne};
  CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, source.ListParameter().output);
  GroupPainter* painter =
      CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, pixels, height}), *output);
  QuietNotifier notifier;
  static_cast<void>(TryRun(ctx, [&] {
    RenderPageContent(ctx, *painter, matrix, source.LookupPageCache(index), &source.Fonts(),
                      source.ListParameter(), 2, notifier, nullptr, &page->groups, nullptr, 0,
                      nullptr, &source.UnicodeMaps(), index);
  }));
  return page;
}

void MeasureReflow(EngineContext& ctx, PdfDocument& document, RecordedTextPageSource& source,
                   int32_t index, Times& t) {
  ReflowAnalysisCache analyses(ctx);
  const ReflowSources sources{document, source, analyses};
  t.first_show = bench::BestSeconds(kRepeats, [&] {
    analyses.Clear();
    const ReflowedPageHandle page = ShowReflowed(ctx, sources, source, index, 480);
    t.replays = page->replays;
    t.fallback = page->whole_page;
  });
  t.relayout = bench::BestSeconds(kRepeats, [&] {
    bench::KeepAlive(ShowReflowed(ctx, sources, source, index, 360)->height);
  });
}

// The three costs of page `index`, whose content `source` keeps recorded.
Times MeasurePage(EngineContext& ctx, PdfDocument& document, RecordedTextPageSource& source,
                  int32_t index, bool render) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  TextPageContext page(ctx, document, arena, source);
  DisplayList& content = source.LookupPageCache(index);
  Times t;
  t.analysis = bench::BestSeconds(kRepeats, [&] {
    const ReflowScratchHandle scratch = ReflowPage(page, index);
    t.blocks = scratch->SelectedTree()->children.Size();
    t.whole_page = scratch->whole_page_flag;
  });
  t.capture = bench::BestSeconds(kRepeats, [&] {
    ArenaCheckpoint checkpoint(arena);
    PlainCapture capture(page, &content.Scope(), index);
    RunContentForTextExtract(capture, content);
    bench::KeepAlive(capture.characters);
  });
  if (!render) return t;
  FixedRect box;
  int32_t rotation = 0;
  ReadPageBoxes(ctx, GetPageByIndex(document, index), box, rotation);
  const double scale = 96.0 / 72.0;
  const int32_t width = std::max(1, static_cast<int32_t>((box.x1 - box.x0) / 65536.0 * scale));
  const int32_t height = std::max(1, static_cast<int32_t>((box.y1 - box.y0) / 65536.0 * scale));
  const Fixed s = static_cast<Fixed>(scale * 65536);
  const FixedMatrix matrix{s, 0, 0, -s, static_cast<Fixed>(-(box.x0 / 65536.0) * scale * 65536),
                           static_cast<Fixed>((box.y1 / 65536.0) * scale * 65536)};
  QuietNotifier notifier;
  t.render = bench::BestSeconds(kRepeats, [&] {
    ArenaCheckpoint checkpoint(arena);
    CountedHandle<ColorSpace> output =
        GetDefaultSrgbColorSpace(ctx, source.ListParameter().output);
    const PaintExtent extent = MakePaintExtent({0, 0, width, height});
    GroupPainter* painter = CreatePageGroupPainter(ctx, extent, *output);
    const auto error = TryRun(ctx, [&] {
      RenderPageContent(ctx, *painter, matrix, content, &source.Fonts(), source.ListParameter(),
                        2, notifier);
    });
    t.render_failed = error.has_value();
  });
  MeasureReflow(ctx, document, source, index, t);
  return t;
}

std::string Stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A page of two columns, 60 lines each of 12 runs, drawn column by column; and a page of
// 100 lines of 100 runs each (one TJ string a run) under 5,000 links that all cover the page.
std::string GeneratedFile(bool links) {
  std::string content;
  std::string annots;
  std::vector<std::string> objects_text;
  if (!links) {
    for (int column = 0; column < 2; ++column) {
      content += "BT /F0 7 Tf 9 TL " + std::to_string(40 + column * 280) + " 760 Td\n";
      for (int line = 0; line < 60; ++line) {
        content += "[";
        for (int run = 0; run < 12; ++run) content += "(word" + std::to_string(run) + ") -250 ";
        content += "] TJ T*\n";
      }
      content += "ET\n";
    }
  } else {
    content = "BT /F0 2 Tf 3 TL 10 780 Td\n";
    for (int line = 0; line < 100; ++line) {
      content += "[";
      for (int run = 0; run < 100; ++run) content += "(ab) -400 ";
      content += "] TJ T*\n";
    }
    content += "ET\n";
    for (int i = 0; i < 5000; ++i) annots += std::to_string(6 + i) + " 0 R ";
  }
  objects_text.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects_text.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  objects_text.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                         "/Resources << /Font << /F0 5 0 R >> >> /Annots [" + annots + "] >>");
  objects_text.push_back(Stream(content));
  objects_text.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  if (links) {
    for (int i = 0; i < 5000; ++i) {
      objects_text.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 612 792] >>");
    }
  }
  // AssemblePdfFile takes an array of known size: the links page has the most objects.
  static const char* pointers[5005];
  const size_t count = objects_text.size();
  for (size_t i = 0; i < 5005; ++i) {
    pointers[i] = i < count ? objects_text[i].c_str() : "null";
  }
  return fuzz::AssemblePdfFile(pointers);
}

// The page shown reflowed, over its plain render.
void PrintReflowed(const char* label, const Times& t) {
  if (t.fallback) {
    std::printf("%-26s reflowed: shown unreflowed\n", label);
    return;
  }
  std::printf("%-26s reflowed: first show %8.2f ms  relayout %8.2f ms  replays %u  "
              "first show/render %.2f  relayout/render %.2f\n",
              label, t.first_show * 1e3, t.relayout * 1e3, t.replays, t.first_show / t.render,
              t.relayout / t.render);
}

void RunGenerated(EngineContext& ctx, const char* name, bool links) {
  const std::string file = GeneratedFile(links);
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    RecordedTextPageSource source(ctx, document, FontResources{}, true);
    const Times t = MeasurePage(ctx, document, source, 0, true);
    if (t.render_failed) std::printf("%s: the render stopped with an error\n", name);
    std::printf("%-26s %3zu blocks%s  analysis %8.2f ms  capture %8.2f ms  render %8.2f ms  "
                "analysis/capture %.2f  analysis/render %.2f\n",
                name, t.blocks, t.whole_page ? " (whole)" : "", t.analysis * 1e3,
                t.capture * 1e3, t.render * 1e3, t.analysis / t.capture, t.analysis / t.render);
    PrintReflowed(name, t);
  });
  if (error) std::printf("%-26s failed: %s %d\n", name, error->domain, error->code);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : "/work/shared/corpus/pdfjs";
  platform::SystemServices services;
  std::unique_ptr<EngineContext> created = EngineContext::Create(nullptr, services.Get());
  if (!created) return 1;
  EngineContext& ctx = *created;
  Times total;
  // The render time of the pages shown reflowed.
  double reflow_render = 0;
  for (const char* name : kFiles) {
    const std::string path = corpus + "/" + name;
    const auto error = TryRun(ctx, [&] {
      PdfDocument document(ctx, MakeCounted<FileDataSource>(
                                    ctx, ctx, std::u16string(path.begin(), path.end())));
      RecordedTextPageSource source(ctx, document, FontResources{}, true);
      const int32_t count = std::min(document.PageCount(), kPagesPerFile);
      for (int32_t i = 0; i < count; ++i) {
        const Times t = MeasurePage(ctx, document, source, i, true);
        if (t.render_failed) std::printf("%s p%d: the render stopped with an error\n", name, i + 1);
        std::printf("%-22s p%-2d %3zu blocks%s  analysis %7.2f ms  capture %7.2f ms  render "
                    "%7.2f ms  analysis/capture %.2f  analysis/render %.2f\n",
                    name, i + 1, t.blocks, t.whole_page ? " (whole)" : "", t.analysis * 1e3,
                    t.capture * 1e3, t.render * 1e3, t.analysis / t.capture,
                    t.analysis / t.render);
        char label[64];
        std::snprintf(label, sizeof label, "%-22s p%-2d", name, i + 1);
        PrintReflowed(label, t);
        if (!t.fallback) {
          total.first_show += t.first_show;
          total.relayout += t.relayout;
          reflow_render += t.render;
        }
        total.analysis += t.analysis;
        total.capture += t.capture;
        total.render += t.render;
      }
    });
    if (error) std::printf("%-22s skipped: %s %d\n", name, error->domain, error->code);
  }
  if (total.capture > 0) {
    bench::PrintRatio("corpus pages: analysis / plain capture", total.analysis, total.capture);
    bench::PrintRatio("corpus pages: analysis / render at 96 dpi", total.analysis, total.render);
  }
  if (reflow_render > 0) {
    bench::PrintRatio("reflowed pages: first show at 480 px / render", total.first_show,
                      reflow_render);
    bench::PrintRatio("reflowed pages: relayout at 360 px / render", total.relayout,
                      reflow_render);
  }
  RunGenerated(ctx, "dense two columns", false);
  RunGenerated(ctx, "5,000 links x 10,000 runs", true);
  return 0;
}
