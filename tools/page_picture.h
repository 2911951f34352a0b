#pragma once
// A page drawn as the viewer's page slots draw it, for the commands that write pictures: a
// page painter over the white page in sRGB, the content replayed into it, the annotations
// drawn over it, and the device output into a bitmap of the chosen pixel kind.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "content/render/render_notifier.h"
#include "pdf/objects/pdf_document.h"
#include "raster/memory_bitmap.h"
#include "runtime/error_record.h"
#include "runtime/fixed_matrix.h"
#include "viewer/paint/page_drawing.h"

namespace scryva::tool {

// The largest side of a picture: larger pages are refused with runtime code 1.
inline constexpr double kMaxPictureSide = kMaxPagePixelSide;

struct PagePicture {
  int32_t width = 0;
  int32_t height = 0;
  // Default user space to picture pixels (y down, turned by the page's rotation).
  FixedMatrix matrix;
  // At least 1 x 1 pixels.
  std::unique_ptr<MemoryBitmap> bitmap;
  // Content or annotations that stopped part-way: what was drawn before stays.
  std::optional<ErrorRecord> drawing_error;
  std::optional<ErrorRecord> annotation_error;
  uint32_t annotations_skipped = 0;
};

// Counts the renderer's notifications by kind and prints them as warning lines.
class CountingNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t a, int32_t b, int32_t c) override { ++counts_[{a, b, c}]; }
  void PrintWarnings() const;

 private:
  std::map<std::tuple<int32_t, int32_t, int32_t>, int> counts_;
};

// Receives a picture's rows top to bottom, each width x 3 bytes of red, green, blue, with the
// picture's size.
using PictureRowSink = std::function<void(int32_t width, int32_t height, const uint8_t* rgb)>;

// Draws page `page_number` (1-based) at `dpi`. Engine errors are thrown (call it in a try
// frame); `step` says what was under way. With `rows`, the picture goes to it from the page
// painter a band at a time and `bitmap` stays empty, so no second page-sized raster exists.
PagePicture RenderPagePicture(EngineContext& ctx, PdfDocument& document, int32_t page_number,
                              int32_t dpi, int32_t kind, bool annotations,
                              RenderNotifier& notifier, std::string& step,
                              const PictureRowSink* rows = nullptr);

// The notifier's warnings and the picture's stops, one "warning:" line each.
void PrintPictureWarnings(const PagePicture& picture, const CountingNotifier& notifier);

// Red, green, blue bytes, row by row.
std::vector<uint8_t> PictureRgb(const PagePicture& picture);

}  // namespace scryva::tool
