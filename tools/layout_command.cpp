// scryva-tool layout FILE [--password P] [--window WxH] [--mode M] [--zoom page|width|height|
// PERCENT] [--page N] [--rotate R]: lays the document out as a view of that window would (scroll
// bars of 13 pixels shown as needed, page geometry read as the view reads it) and prints one
// line for the layout and one per laid-out page.
//
//   layout mode M scale S grid FIRST COLUMNS ROWS bars H V angle A extent W H view X0 Y0 X1 Y1
//     pages FIRST TOP CURRENT LAST
//   slot PAGE provisional 0|1 rect X0 Y0 X1 Y1 size W H rotate R
//
// S is the 16.16 scale as an integer; pages are 1-based (FIRST of the grid may be 0: the empty
// cell before the first page of mode 2); the extent and view are in layout pixels, a slot's
// rectangle in window pixels, its size in its own unrotated pixels.
//
// --window, --mode and --rotate also take lists ("0,1,2", "240x320,1280x800"): the file is
// opened once and laid out for every combination, each preceded by a line
//   case mode M rotate R window WxH
// and a combination that cannot be laid out prints its "error:" line there, on standard output,
// while the others go on. A sweep of many layouts a file starts the tool once a file.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/compute_layout.h"

namespace scryva::tool {

namespace {

constexpr char kLayoutUsage[] =
    "layout FILE [--password P] [--window WxH] [--mode "
    "M] [--zoom page|width|height|PERCENT] "
    "[--page N] [--rotate R]";
constexpr int32_t kBarSize = 13;

struct WindowSize {
  int32_t width = 240;
  int32_t height = 320;
};

struct LayoutOptions {
  std::vector<std::string> rest;
  std::vector<WindowSize> windows{WindowSize{}};
  std::vector<int32_t> modes{kLayoutSinglePage};
  int32_t zoom = kZoomFitPage;
  Fixed scale = kFixedOne;
  int32_t page = 1;
  std::vector<int32_t> rotations{0};

  bool Several() const { return windows.size() * modes.size() * rotations.size() > 1; }
};

// Each comma-separated item of `text` through `parse_one`; false when one does not parse.
template <typename T, typename Parse>
bool ParseList(const std::string& text, std::vector<T>& out, Parse parse_one) {
  out.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::optional<T> item = parse_one(text.substr(start, comma - start));
    if (!item) return false;
    out.push_back(*item);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

std::optional<int32_t> ParseCount(const std::string& text, int32_t low, int32_t high) {
  const std::optional<int32_t> n = ParseObjectNumber(text);
  if (!n || *n < low || *n > high) return std::nullopt;
  return n;
}

std::optional<WindowSize> ParseWindow(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = ParseCount(text.substr(0, x), 1, 0x7FFF);
  const auto height = ParseCount(text.substr(x + 1), 1, 0x7FFF);
  if (!width || !height) return std::nullopt;
  return WindowSize{*width, *height};
}

std::optional<int32_t> ParseMode(const std::string& text) { return ParseCount(text, 0, 7); }

std::optional<int32_t> ParseRotation(const std::string& text) {
  const auto rotate = ParseCount(text, 0, 270);
  if (!rotate || *rotate % 90 != 0) return std::nullopt;
  return rotate;
}

bool ParseZoom(const std::string& text, LayoutOptions& options) {
  if (text == "page") {
    options.zoom = kZoomFitPage;
  } else if (text == "width") {
    options.zoom = kZoomFitWidth;
  } else if (text == "height") {
    options.zoom = kZoomFitHeight;
  } else {
    char* end = nullptr;
    const double percent = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(percent > 0.0) || percent > 100000.0) return false;
    options.zoom = kZoomExplicit;
    options.scale = static_cast<Fixed>(std::lround(percent / 100.0 * 65536.0));
  }
  return true;
}

std::optional<LayoutOptions> ParseLayoutOptions(const Arguments& arguments) {
  LayoutOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    bool ok = true;
    if (a == "--window") {
      ok = has_value && ParseList(arguments[++i], options.windows, ParseWindow);
    } else if (a == "--mode") {
      ok = has_value && ParseList(arguments[++i], options.modes, ParseMode);
    } else if (a == "--zoom") {
      ok = has_value && ParseZoom(arguments[++i], options);
    } else if (a == "--page") {
      const auto page = has_value ? ParseCount(arguments[++i], 1, INT32_MAX) : std::nullopt;
      ok = page.has_value();
      options.page = page.value_or(1);
    } else if (a == "--rotate") {
      ok = has_value && ParseList(arguments[++i], options.rotations, ParseRotation);
    } else {
      options.rest.push_back(a);
    }
    if (!ok) {
      UsageError(kLayoutUsage);
      return std::nullopt;
    }
  }
  return options;
}

void PrintLayout(const PageLayout& layout) {
  const WideRect& e = layout.extent;
  const WideRect& v = layout.view_rect;
  std::printf(
      "layout mode %d scale %d grid %d %d %d bars %d %d angle %d "
      "extent %lld %lld view %lld "
      "%lld %lld %lld pages %d %d %d %d\n",
      layout.params.layout_mode, layout.scale, layout.first_page + 1, layout.columns, layout.rows,
      layout.horizontal_bar_shown ? 1 : 0, layout.vertical_bar_shown ? 1 : 0,
      layout.view_transform.angle, static_cast<long long>(e.x1 - e.x0),
      static_cast<long long>(e.y1 - e.y0), static_cast<long long>(v.x0),
      static_cast<long long>(v.y0), static_cast<long long>(v.x1), static_cast<long long>(v.y1),
      layout.first_visible_page + 1, layout.top_page + 1, layout.current_page + 1,
      layout.last_visible_page + 1);
  const SlotRange& range = layout.slot_range;
  for (int64_t row = range.y0; row < range.y1; ++row) {
    for (int64_t column = range.x0; column < range.x1; ++column) {
      const int64_t page = int64_t{layout.first_page} + row * layout.columns + column;
      if (page < 0 || page >= layout.page_count) continue;
      const PageSlot& slot = layout.SlotAt(column, row);
      const WideRect r = layout.LayoutRectToWindow(layout.PageRect(page));
      std::printf(
          "slot %lld provisional %d rect %lld %lld %lld %lld size %d "
          "%d rotate %d\n",
          static_cast<long long>(page + 1), slot.provisional ? 1 : 0, static_cast<long long>(r.x0),
          static_cast<long long>(r.y0), static_cast<long long>(r.x1), static_cast<long long>(r.y1),
          slot.width, slot.height, slot.geometry.rotate);
    }
  }
}

// Lays the open document out for one combination of window, mode and rotation.
void LayOut(EngineContext& ctx, PdfDocument& document, const LayoutOptions& options,
            WindowSize window, int32_t mode, int32_t rotate, std::string& step) {
  step = "reading the page tree";
  PageTable table(ctx, document, nullptr, true);
  table.view_rotation = rotate;
  ViewPosition position;
  position.page = options.page - 1;
  position.window_x = 6;
  position.window_y = 6;
  ViewParams params = MakeViewParams(window.width, window.height, kBarAsNeeded, kBarSize,
                                     kBarAsNeeded, kBarSize, position);
  params.layout_mode = mode;
  params.zoom_mode = options.zoom;
  params.explicit_scale = options.scale;
  step = "laying the pages out";
  PageLayout layout(ctx, params, table.PageCount());
  ComputeLayout(table, nullptr, params, layout, true);
  PrintLayout(layout);
}

}  // namespace

int RunLayout(EngineContext& ctx, const Arguments& arguments) {
  const auto options = ParseLayoutOptions(arguments);
  if (!options) return 2;
  const auto parsed = ParseDocumentArguments(options->rest);
  if (!parsed) return 2;
  if (parsed->positional.size() != 1) return UsageError(kLayoutUsage);
  const std::string& path = parsed->positional[0];
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  std::optional<ErrorRecord> case_error;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    for (const WindowSize window : options->windows) {
      for (const int32_t mode : options->modes) {
        for (const int32_t rotate : options->rotations) {
          if (!options->Several()) {
            LayOut(ctx, *document, *options, window, mode, rotate, step);
            continue;
          }
          std::printf("case mode %d rotate %d window %dx%d\n", mode, rotate, window.width,
                      window.height);
          case_error =
              TryRun(ctx, [&] { LayOut(ctx, *document, *options, window, mode, rotate, step); });
          if (case_error) {
            std::printf("%s\n", ErrorLine(*case_error, step + " of " + path).c_str());
          }
        }
      }
    }
  });
  if (error) {
    std::fflush(stdout);
    return opener.Fail(*error, step + " of " + path);
  }
  return 0;
}

}  // namespace scryva::tool
