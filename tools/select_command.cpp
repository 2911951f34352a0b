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
// scryva-tool select FILE PAGE --each [--password P]: many selections in one run, one
// "X0 Y0 X1 Y1 MODE" line each on standard input (see SelectEach).

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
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
#include "tools/document_opener.h"
#include "tools/page_picture.h"
#include "tools/page_text_printer.h"
#include "tools/png_writer.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kSelectUsage[] =
    "select FILE PAGE X0 Y0 X1 Y1 [--mode M] [--password "
    "P] [-o OUT] [--dpi N] | "
    "select FILE PAGE --each [--password P]";

struct SelectOptions {
  std::vector<std::string> rest;
  int32_t mode = 0;
  int32_t dpi = 96;
  std::string out;
  bool each = false;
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
    } else if (a == "--each") {
      options.each = true;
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

// The range a selection from corners[0..1] to corners[2..3] takes on a page of an open document,
// with its text in `text`; `then(page, page_count, range)` runs while the page's text context lives
// (to draw the range). Nothing when the selection takes no range.
template <typename Then>
std::optional<TextRange> SelectOnPage(EngineContext& ctx, PdfDocument& document, int32_t page_index,
                                      const Fixed (&corners)[4], int32_t mode, std::string& step,
                                      std::string& text, Then&& then) {
  step = "counting the pages";
  const int32_t page_count = document.PageCount();
  step = "finding page " + std::to_string(page_index + 1);
  if (page_index >= page_count) ThrowRuntimeError(ctx, kOutOfRange);
  RecordedTextPageSource source(ctx, document, FontResources{});
  Arena& arena = ctx.CurrentTask().TransientArena();
  TextPageContext page(ctx, document, arena, source);
  step = "locating the range on page " + std::to_string(page_index + 1);
  SelectionEnd from;
  from.page = page_index;
  from.point = {corners[0], corners[1]};
  SelectionEnd to = from;
  to.point = {corners[2], corners[3]};
  const std::optional<TextRange> range =
      LocateSelectionRange(page, page_count, RequestBetweenPoints(from, to), mode);
  if (!range) return range;
  step = "capturing the range's text";
  {
    ArenaCheckpoint checkpoint(arena);
    DisplayList& content = source.LookupPageCache(page_index);
    PageTextPrinter printer(page, &content.Scope(), page_index, false, &*range, text);
    RunContentForTextExtract(printer, content);
  }
  then(page, page_count, *range);
  return range;
}

void PrintRange(const TextRange& range, const std::string& text) {
  PrintPosition("start", range.start, false);
  PrintPosition("end", range.end, true);
  std::fputs(text.c_str(), stdout);
  if (!text.empty()) std::fputc('\n', stdout);
}

// --each: every "X0 Y0 X1 Y1 MODE" line of standard input selected on one page of a document opened
// once, each printed after a "case" line that repeats it; a case that fails prints its "error:"
// line there and the others go on. A sweep of many selections a file starts the tool once a file.
int SelectEach(EngineContext& ctx, const std::string& path, const std::string& password,
               int32_t page_index) {
  std::string step = "opening the file";
  DocumentOpener opener(path, password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream fields(line);
      std::string words[5];
      for (std::string& word : words) fields >> word;
      Fixed corners[4];
      bool ok = true;
      for (int i = 0; i < 4; ++i) {
        const auto v = ParseCoordinate(words[i]);
        ok = ok && v.has_value();
        corners[i] = v.value_or(0);
      }
      const auto mode = ParseObjectNumber(words[4]);
      if (!ok || !mode || *mode > 2) continue;
      std::printf("case %s %s %s %s mode %d\n", words[0].c_str(), words[1].c_str(),
                  words[2].c_str(), words[3].c_str(), *mode);
      std::string text;
      std::optional<TextRange> range;
      const auto case_error = TryRun(ctx, [&] {
        range = SelectOnPage(ctx, *document, page_index, corners, *mode, step, text,
                             [](TextPageContext&, int32_t, const TextRange&) {});
      });
      if (case_error) {
        std::printf("%s\n", ErrorLine(*case_error, step + " of " + path).c_str());
      } else if (range) {
        PrintRange(*range, text);
      } else {
        std::printf("no range\n");
      }
    }
  });
  std::fflush(stdout);
  if (error) return opener.Fail(*error, step + " of " + path);
  return 0;
}

}  // namespace

int RunSelect(EngineContext& ctx, const Arguments& arguments) {
  const auto options = ParseSelectOptions(arguments);
  if (!options) return UsageError(kSelectUsage);
  const auto parsed = ParseDocumentArguments(options->rest);
  if (!parsed) return 2;
  const size_t wanted = options->each ? 2 : 6;
  if (parsed->positional.size() != wanted) return UsageError(kSelectUsage);
  const std::string& path = parsed->positional[0];
  const auto page_number = ParseObjectNumber(parsed->positional[1]);
  if (!page_number || *page_number < 1) return UsageError(kSelectUsage);
  if (options->each) return SelectEach(ctx, path, parsed->password, *page_number - 1);
  Fixed corners[4];
  for (int i = 0; i < 4; ++i) {
    const auto v = ParseCoordinate(parsed->positional[static_cast<size_t>(i) + 2]);
    if (!v) return UsageError(kSelectUsage);
    corners[i] = *v;
  }
  const int32_t page_index = *page_number - 1;
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  std::optional<TextRange> range;
  std::string text;
  CountingNotifier notifier;
  PagePicture picture;
  IntRect outlined;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    range = SelectOnPage(
        ctx, *document, page_index, corners, options->mode, step, text,
        [&](TextPageContext& page, int32_t page_count, const TextRange& taken) {
          if (options->out.empty()) return;
          picture = RenderPagePicture(ctx, *document, *page_number, options->dpi, kRasterBgr24,
                                      true, notifier, step);
          step = "outlining the range";
          AccountedPtr<SelectionPath> outline;
          CaptureSelectionOnPage(page, page_count, outline, page_index, taken, nullptr);
          outlined =
              PaintHighlightOutline(ctx, picture.bitmap->Target(), {}, *outline, picture.matrix,
                                    {0, 0, picture.width, picture.height}, nullptr);
        });
  });
  if (error) return opener.Fail(*error, step + " of " + path);
  if (!range) {
    std::printf("no range\n");
    return 0;
  }
  PrintRange(*range, text);
  if (options->out.empty()) return 0;
  PrintPictureWarnings(picture, notifier);
  if (picture.width == 0 || picture.height == 0) {
    return Fail(RuntimeError(kOutOfRange), "the visible box of " + path + " is empty");
  }
  if (!WriteRgbPng(options->out, picture.width, picture.height, PictureRgb(picture))) {
    return Fail(RuntimeError(kOutOfRange), "writing " + options->out);
  }
  std::printf("wrote %s (%d x %d), outlined %d %d %d %d\n", options->out.c_str(), picture.width,
              picture.height, outlined.x0, outlined.y0, outlined.x1, outlined.y1);
  return 0;
}

}  // namespace scryva::tool
