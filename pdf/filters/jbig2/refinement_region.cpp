#include "pdf/filters/jbig2/refinement_region.h"

#include <cstring>

#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_page.h"
#include "pdf/filters/jbig2/jbig2_row_work.h"
#include "pdf/filters/jbig2/jbig2_segment.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mq_decoder.h"

namespace scryva {
namespace {

// The typical-prediction decision of each template is coded in the pixel store, in the
// context of the neighbourhood where only the reference pixel at (x', y') is set: bit 8 of
// template 0's order below, bit 7 of template 1's.
constexpr uint32_t kTypicalContext[2] = {0x0100, 0x0080};

// A pixel of the bitmap being decoded, for the adaptive pixel, which the data may place
// anywhere: rows below the one being decoded are not written yet and read as 0, as do the
// pixels right of the current one (each row is cleared when decoding reaches it).
inline int DecodedPixel(const Jbig2Bitmap& out, int64_t x, int64_t y, int64_t current_row) {
  return y > current_row ? 0 : out.GetPixel(x, y);
}

struct RefinementTemplate0 {
  static uint32_t Context(const Jbig2Bitmap& out, const Jbig2Bitmap& ref, int64_t x, int64_t y,
                          int64_t rx, int64_t ry, const Jbig2AdaptivePixel* at) {
    return static_cast<uint32_t>(
        out.GetPixel(x - 1, y) | (out.GetPixel(x + 1, y - 1) << 1) |
        (out.GetPixel(x, y - 1) << 2) | (DecodedPixel(out, x + at[0].x, y + at[0].y, y) << 3) |
        (ref.GetPixel(rx + 1, ry + 1) << 4) | (ref.GetPixel(rx, ry + 1) << 5) |
        (ref.GetPixel(rx - 1, ry + 1) << 6) | (ref.GetPixel(rx + 1, ry) << 7) |
        (ref.GetPixel(rx, ry) << 8) | (ref.GetPixel(rx - 1, ry) << 9) |
        (ref.GetPixel(rx + 1, ry - 1) << 10) | (ref.GetPixel(rx, ry - 1) << 11) |
        (ref.GetPixel(rx + at[1].x, ry + at[1].y) << 12));
  }
};

struct RefinementTemplate1 {
  static uint32_t Context(const Jbig2Bitmap& out, const Jbig2Bitmap& ref, int64_t x, int64_t y,
                          int64_t rx, int64_t ry, const Jbig2AdaptivePixel*) {
    return static_cast<uint32_t>(
        out.GetPixel(x - 1, y) | (out.GetPixel(x + 1, y - 1) << 1) |
        (out.GetPixel(x, y - 1) << 2) | (out.GetPixel(x - 1, y - 1) << 3) |
        (ref.GetPixel(rx + 1, ry + 1) << 4) | (ref.GetPixel(rx, ry + 1) << 5) |
        (ref.GetPixel(rx + 1, ry) << 6) | (ref.GetPixel(rx, ry) << 7) |
        (ref.GetPixel(rx - 1, ry) << 8) | (ref.GetPixel(rx, ry - 1) << 9));
  }
};

// The reference pixel when its 3 x 3 neighbourhood is all one colour, else -1.
int UniformNeighbourhood(const Jbig2Bitmap& ref, int64_t rx, int64_t ry) {
  const int centre = ref.GetPixel(rx, ry);
  for (int64_t dy = -1; dy <= 1; ++dy) {
    for (int64_t dx = -1; dx <= 1; ++dx) {
      if (ref.GetPixel(rx + dx, ry + dy) != centre) return -1;
    }
  }
  return centre;
}

// The pixel-by-pixel route: every context pixel read through GetPixel.
template <class Template>
uint32_t DecodeRefinementPerPixel(MqDecoder& mq, Jbig2ContextStore& contexts,
                                  const Jbig2RefinementParameters& p, Jbig2Bitmap& out) {
  const Jbig2Bitmap& ref = *p.reference;
  const uint32_t typical = kTypicalContext[p.template_id == 0 ? 0 : 1];
  int ltp = 0;
  for (uint32_t y = 0; y < out.Height(); ++y) {
    if (!mq.MayGoOn(0)) return y;
    std::memset(out.Row(y), 0, out.RowBytes());
    if (p.tpgron) ltp ^= mq.Decode(contexts[typical]);
    const bool paid = ltp != 0 && mq.Exhausted();
    if (paid && !mq.MayGoOn(out.Width())) return y;
    const int64_t ry = static_cast<int64_t>(y) - p.reference_dy;
    for (uint32_t x = 0; x < out.Width(); ++x) {
      const int64_t rx = static_cast<int64_t>(x) - p.reference_dx;
      if (ltp != 0) {
        const int uniform = UniformNeighbourhood(ref, rx, ry);
        if (uniform >= 0) {
          out.SetPixel(x, y, uniform);
          continue;
        }
      }
      const uint32_t context = Template::Context(out, ref, x, y, rx, ry, p.at);
      out.SetPixel(x, y, mq.Decode(contexts[context]));
      if (!paid && !mq.MayGoOn(1)) return y;
    }
  }
  return out.Height();
}

// The same contexts from 3-pixel windows that slide along the row above in the bitmap and the
// three reference rows around (x', y'): four pixel reads per pixel instead of thirteen. Bit 2 of
// a window is the pixel left of the centre, bit 0 the one right of it. Returns the rows decoded
// before the decoder could not go on, checked after every decision since a row may be millions
// wide. A row that typical prediction copies makes no decision but is produced all the same.
template <int kTemplate>
uint32_t DecodeRefinementWindowed(MqDecoder& mq, Jbig2ContextStore& contexts,
                                  const Jbig2RefinementParameters& p, Jbig2Bitmap& out) {
  EngineContext& ctx = out.Heap().Context();
  const Jbig2Bitmap& ref = *p.reference;
  const uint32_t typical = kTypicalContext[kTemplate];
  auto window = [](const Jbig2Bitmap& b, int64_t x, int64_t y) {
    return static_cast<uint32_t>((b.GetPixel(x - 1, y) << 2) | (b.GetPixel(x, y) << 1) |
                                 b.GetPixel(x + 1, y));
  };
  int ltp = 0;
  for (uint32_t y = 0; y < out.Height(); ++y) {
    Jbig2ChargeRow(ctx, out.Width());
    if (!mq.MayGoOn(0)) return y;
    // Decoded 1 bits are set into a cleared row.
    std::memset(out.Row(y), 0, out.RowBytes());
    if (p.tpgron) ltp ^= mq.Decode(contexts[typical]);
    // A typical row decoded from made-up bytes is paid for whole, its decisions with it.
    const bool paid = ltp != 0 && mq.Exhausted();
    if (paid && !mq.MayGoOn(out.Width())) return y;
    const int64_t yy = y;
    const int64_t ry = yy - p.reference_dy;
    int64_t rx = -static_cast<int64_t>(p.reference_dx);
    uint32_t above = window(out, 0, yy - 1);
    uint32_t r_above = window(ref, rx, ry - 1);
    uint32_t r_centre = window(ref, rx, ry);
    uint32_t r_below = window(ref, rx, ry + 1);
    uint32_t left = 0;
    for (uint32_t x = 0; x < out.Width(); ++x, ++rx) {
      uint32_t pixel;
      if (ltp != 0 && (r_above & r_centre & r_below) == 7) {
        pixel = 1;
      } else if (ltp != 0 && (r_above | r_centre | r_below) == 0) {
        pixel = 0;
      } else {
        uint32_t context;
        if constexpr (kTemplate == 0) {
          context = left | ((above & 1) << 1) | (((above >> 1) & 1) << 2) |
                    (static_cast<uint32_t>(DecodedPixel(out, x + p.at[0].x, yy + p.at[0].y, yy))
                     << 3) |
                    ((r_below & 1) << 4) | (((r_below >> 1) & 1) << 5) |
                    (((r_below >> 2) & 1) << 6) | ((r_centre & 1) << 7) |
                    (((r_centre >> 1) & 1) << 8) | (((r_centre >> 2) & 1) << 9) |
                    ((r_above & 1) << 10) | (((r_above >> 1) & 1) << 11) |
                    (static_cast<uint32_t>(ref.GetPixel(rx + p.at[1].x, ry + p.at[1].y)) << 12);
        } else {
          context = left | ((above & 1) << 1) | (((above >> 1) & 1) << 2) |
                    (((above >> 2) & 1) << 3) | ((r_below & 1) << 4) |
                    (((r_below >> 1) & 1) << 5) | ((r_centre & 1) << 6) |
                    (((r_centre >> 1) & 1) << 7) | (((r_centre >> 2) & 1) << 8) |
                    (((r_above >> 1) & 1) << 9);
        }
        pixel = static_cast<uint32_t>(mq.Decode(contexts[context]));
        if (!paid && !mq.MayGoOn(1)) return y;
      }
      if (pixel != 0) out.SetPixel(x, y, 1);
      left = pixel;
      above = ((above << 1) | static_cast<uint32_t>(out.GetPixel(int64_t{x} + 2, yy - 1))) & 7;
      r_above = ((r_above << 1) | static_cast<uint32_t>(ref.GetPixel(rx + 2, ry - 1))) & 7;
      r_centre = ((r_centre << 1) | static_cast<uint32_t>(ref.GetPixel(rx + 2, ry))) & 7;
      r_below = ((r_below << 1) | static_cast<uint32_t>(ref.GetPixel(rx + 2, ry + 1))) & 7;
    }
  }
  return out.Height();
}

}  // namespace

uint32_t Jbig2DecodeRefinementBitmap(MqDecoder& mq, Jbig2ContextStore& contexts,
                                     const Jbig2RefinementParameters& parameters,
                                     Jbig2Bitmap& bitmap) {
  if (bitmap.Width() == 0 || bitmap.Height() == 0) return bitmap.Height();
  // The rows are cleared one by one as decoding reaches them: pixels not yet decoded read as
  // 0 in the contexts.
  if (parameters.template_id == 0) {
    return DecodeRefinementWindowed<0>(mq, contexts, parameters, bitmap);
  }
  return DecodeRefinementWindowed<1>(mq, contexts, parameters, bitmap);
}

uint32_t Jbig2DecodeRefinementBitmapPerPixel(MqDecoder& mq, Jbig2ContextStore& contexts,
                                             const Jbig2RefinementParameters& parameters,
                                             Jbig2Bitmap& bitmap) {
  if (bitmap.Width() == 0 || bitmap.Height() == 0) return bitmap.Height();
  if (parameters.template_id == 0) {
    return DecodeRefinementPerPixel<RefinementTemplate0>(mq, contexts, parameters, bitmap);
  }
  return DecodeRefinementPerPixel<RefinementTemplate1>(mq, contexts, parameters, bitmap);
}

void Jbig2DecodeRefinementRegion(Jbig2Decoder& decoder, Jbig2Segment& segment,
                                 Jbig2PageRecord* page) {
  Jbig2Heap& heap = decoder.Heap();
  EngineContext& ctx = heap.Context();
  Jbig2Cursor cursor(ctx, segment.data);
  segment.region = Jbig2ReadRegionInfo(cursor);
  // Only the rows that can reach the page are decoded (and held).
  Jbig2RegionInfo shown = segment.region;
  shown.height = Jbig2RowsOnPage(segment, page);
  // Refinement decoding writes every row it reaches and keeps no other.
  Jbig2BitmapHandle bitmap = Jbig2AllocRegionBitmapUnfilled(heap, shown);
  const uint8_t flags = cursor.ReadByte();
  Jbig2RefinementParameters p;
  p.template_id = flags & 1;
  p.tpgron = (flags & 2) != 0;
  if (p.template_id == 0) {
    for (Jbig2AdaptivePixel& at : p.at) {
      at.x = cursor.ReadI8();
      at.y = cursor.ReadI8();
    }
  }
  if (segment.referred_count > 1) Jbig2Fail(ctx, kJbig2BadPage);

  // The reference: the one referred-to region, shared rather than taken (another refinement
  // may refer to it too), or the page area under this region.
  Jbig2BitmapHandle reference;
  Jbig2ComposeOp op = Jbig2ComposeOp::kReplace;
  if (segment.referred_count == 1) {
    const Jbig2Segment& referred = *segment.referred[0];
    if (!Jbig2IsIntermediateRegion(referred.type) || !referred.bitmap) {
      Jbig2Fail(ctx, kJbig2BadReferenceType);
    }
    reference = referred.bitmap;
    op = segment.region.combination_op;
  } else {
    if (page == nullptr || !page->bitmap) Jbig2Fail(ctx, kJbig2BadPage);
    // The page has nothing below its last row: the area's rows past the decoded ones would
    // read as 0 from the copy as from outside it.
    reference = Jbig2CopyArea(heap, *page->bitmap, segment.region.x, segment.region.y,
                              segment.region.width, shown.height);
  }
  p.reference = reference.Get();

  Jbig2ContextStore contexts(heap, 16);
  // As a generic region, it may decode its rows from made-up bytes within the allowance.
  MqDecoder mq(Jbig2RegionCodedData(ctx, cursor.Rest(), *bitmap), &heap.Counters(),
               &heap.MadeUpAllowance());
  const uint32_t rows = Jbig2DecodeRefinementBitmap(mq, contexts, p, *bitmap);
  reference.Reset();
  Jbig2PlaceDecodedRows(decoder, segment, page, std::move(bitmap), rows, op);
}

}  // namespace scryva
