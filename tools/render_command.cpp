// scryva-tool render FILE [PAGE] [--dpi N] [--password P] [--pixels bgr24|bgrx32|rgb565]
// [--budget BYTES] [--no-annotations] [-o OUT]: renders one page (1-based, default 1) at N dots
// per inch (default 96) as the viewer's page slots do: a page painter over the white page in
// sRGB, the page's content replayed into it, its annotations drawn over it (unless
// --no-annotations), and the device output into a bitmap of the chosen pixel layout, written
// as an 8-bit RGB PNG to OUT or to standard output. The picture has the size of the page's
// visible box after its rotation, rounded as the reference renderer rounds it.
//
// What the page could not draw is one "warning:" line per kind with its count on standard
// error; an error while the content or the annotations draw keeps what was drawn so far, with
// a "warning:" line. Only a page that cannot be rendered at all ends with the "error:" line
// and exit 1.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "raster/device_output.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/memory_limits.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/page_picture.h"
#include "tools/png_writer.h"
#include "tools/render_options.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kRenderUsage[] =
    "render FILE [PAGE] [--dpi N] [--password P] [--pixels bgr24|bgrx32|rgb565] "
    "[--budget BYTES] [--no-annotations] [-o OUT]";

}  // namespace

int RunRender(EngineContext& ctx, const Arguments& arguments) {
  const auto options = ParseRenderOptions(arguments);
  if (!options) return UsageError(kRenderUsage);
  const auto parsed = ParseDocumentArguments(options->rest);
  if (!parsed) return 2;
  if (parsed->positional.empty() || parsed->positional.size() > 2) return UsageError(kRenderUsage);
  const std::string& path = parsed->positional[0];
  int32_t page_number = 1;
  if (parsed->positional.size() == 2) {
    const auto number = ParseObjectNumber(parsed->positional[1]);
    if (!number || *number < 1) return UsageError(kRenderUsage);
    page_number = *number;
  }
  ctx.Accountant().SetLimits(LimitsForHostBudget(options->budget));
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  CountingNotifier notifier;
  PagePicture picture;
  // The PNG is written from the page painter's rows as they are copied out, and only once
  // the page has drawn: a page that cannot be rendered writes nothing.
  std::optional<RgbPngRowWriter> png;
  const PictureRowSink rows = [&](int32_t width, int32_t height, const uint8_t* rgb) {
    if (!png) png.emplace(options->out, width, height);
    png->WriteRow(rgb);
  };
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    picture = RenderPagePicture(ctx, *document, page_number, options->dpi, options->kind,
                                options->annotations, notifier, step, &rows);
  });
  if (error) return opener.Fail(*error, step + " of " + path);
  PrintPictureWarnings(picture, notifier);
  const int32_t width = picture.width;
  const int32_t height = picture.height;
  if (width == 0 || height == 0) {
    return Fail(RuntimeError(kOutOfRange), "the visible box of " + path + " is empty");
  }
  if (!png || !png->Finish()) return Fail(RuntimeError(kOutOfRange), "writing " + options->out);
  if (options->out != "-") std::printf("wrote %s (%d x %d)\n", options->out.c_str(), width, height);
  return 0;
}

}  // namespace scryva::tool
