// scryva-tool select FILE PAGE X0 Y0 X1 Y1 [--mode M] [--password P] [-o OUT] [--dpi N]: the
// text range that a selection on one page (1-based) takes, from the point (X0, Y0) to the
// point (X1, Y1) in the page's default user space. Mode 0 (default) takes the characters
// whose boxes touch the rectangle the two points span, mode 1 those inside it, mode 2 the
// characters between the ones nearest to the two points. Prints
//   start PAGE OPERATOR STRING GLYPH CHARACTER
//   end PAGE OPERATOR STRING GLYPH CHARACTER ENDFLAG
// and the range's text as the text command prints it, or "no range" (and no picture). With -o
// the page is drawn as render draws it (at N dpi, default 96) with the range's outline over it
// (a covered white pixel shows green), and the area outlined is printed in picture pixels.

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "document/selection/highlight_outline.h"
#include "document/selection/selection_capture.h"
#include "document/text/recorded_text_page_source.h"
#include "raster/device_output.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/page_picture.h"
#include "tools/page_text_printer.h"
#include "tools/png_writer.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kUsage[] =
    "select FILE PAGE X0 Y0 X1 Y1 [--mode M] [--password P] [-o OUT] [--dpi N]";

struct SelectOptions {
  std::vector<std::string> rest;
  int32_t mode = 0;
  int32_t dpi = 96;
  std::string out;
};

std::optional<SelectOptions> ParseSelectOptions(const Arguments& arguments) {
  SelectOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (a == "--mode" || a == "--dpi") {
      const auto n = has_value ? ParseObjectNumber(arguments[++i]) : std::nullopt;
      if (!n) return std::nullopt;
      if (a == "--mode") {
        if (*n > 2) return std::nullopt;
        options.mode = *n;
      } else {
        if (*n < 1 || *n > 4800) return std::nullopt;
        options.dpi = *n;
      }
    } else if (a == "-o") {
      if (!has_value) return std::nullopt;
      options.out = arguments[++i];
    } else {
      options.rest.push_back(a);
    }
  }
  return options;
}

// A coordinate in points, within the 16.16 range.
std::optional<Fixed> ParseCoordinate(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 32767) {
    return std::nullopt;
  }
  return static_cast<Fixed>(std::lround(v * 65536.0));
}

void PrintPosition(const char* name, const TextPosition& p, bool with_flag) {
  std::printf("%s %d %u %u %u %u", name, p.PageIndex() + 1, p.OperatorIndex(), p.RunIndex(),
              p.GlyphIndex(), static_cast<unsigned>(p.CharIndex()));
  if (with_flag) std::printf(" %d", p.EndFlag() ? 1 : 0);
  std::printf("\n");
}

}  // namespace

int RunSelect(EngineContext& ctx, const Arguments& arguments) {
  const auto options = ParseSelectOptions(arguments);
  if (!options) return UsageError(kUsage);
  const auto parsed = ParseDocumentArguments(options->rest);
  if (!parsed) return 2;
  if (parsed->positional.size() != 6) return UsageError(kUsage);
  const std::string& path = parsed->positional[0];
  const auto page_number = ParseObjectNumber(parsed->positional[1]);
  if (!page_number || *page_number < 1) return UsageError(kUsage);
  Fixed corners[4];
  for (int i = 0; i < 4; ++i) {
    const auto v = ParseCoordinate(parsed->positional[static_cast<size_t>(i) + 2]);
    if (!v) return UsageError(kUsage);
    corners[i] = *v;
  }
  const int32_t page_index = *page_number - 1;
  std::string step = "opening the file";
  std::string refusal;
  std::optional<TextRange> range;
  std::string text;
  CountingNotifier notifier;
  PagePicture picture;
  IntRect outlined;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenDocument(ctx, path, parsed->password, refusal);
    step = "counting the pages";
    const int32_t page_count = document->PageCount();
    if (page_index >= page_count) ThrowRuntimeError(ctx, kOutOfRange);
    RecordedTextPageSource source(ctx, *document, FontResources{});
    Arena& arena = ctx.CurrentTask().TransientArena();
    TextPageContext page(ctx, *document, arena, source);
    step = "locating the range on page " + std::to_string(*page_number);
    SelectionEnd from;
    from.page = page_index;
    from.point = {corners[0], corners[1]};
    SelectionEnd to = from;
    to.point = {corners[2], corners[3]};
    range = LocateSelectionRange(page, page_count, RequestBetweenPoints(from, to), options->mode);
    if (!range) return;
    step = "capturing the range's text";
    {
      ArenaCheckpoint checkpoint(arena);
      DisplayList& content = source.LookupPageCache(page_index);
      PageTextPrinter printer(page, &content.Scope(), page_index, false, &*range, text);
      RunContentForTextExtract(printer, content);
    }
    if (options->out.empty()) return;
    picture = RenderPagePicture(ctx, *document, *page_number, options->dpi, kRasterBgr24, true,
                                notifier, step);
    step = "outlining the range";
    AccountedPtr<SelectionPath> outline;
    CaptureSelectionOnPage(page, page_count, outline, page_index, *range, nullptr);
    outlined = PaintHighlightOutline(ctx, picture.bitmap->Target(), {}, *outline, picture.matrix,
                                     {0, 0, picture.width, picture.height}, nullptr);
  });
  if (error) return Fail(*error, WithRefusal(step + " of " + path, refusal));
  if (!range) {
    std::printf("no range\n");
    return 0;
  }
  PrintPosition("start", range->start, false);
  PrintPosition("end", range->end, true);
  std::fputs(text.c_str(), stdout);
  if (!text.empty()) std::fputc('\n', stdout);
  if (options->out.empty()) return 0;
  PrintPictureWarnings(picture, notifier);
  if (picture.width == 0 || picture.height == 0) {
    return Fail(RuntimeError(kOutOfRange), "the visible box of " + path + " is empty");
  }
  if (!WriteRgbPng(options->out, picture.width, picture.height, PictureRgb(picture))) {
    return Fail(RuntimeError(kMalformed), "writing " + options->out);
  }
  std::printf("wrote %s (%d x %d), outlined %d %d %d %d\n", options->out.c_str(), picture.width,
              picture.height, outlined.x0, outlined.y0, outlined.x1, outlined.y1);
  return 0;
}

}  // namespace scryva::tool
