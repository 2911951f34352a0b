#include "pdf/filters/jbig2/generic_region.h"

#include <algorithm>

#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_page.h"
#include "pdf/filters/jbig2/jbig2_row_work.h"
#include "pdf/filters/jbig2/jbig2_segment.h"
#include "pdf/filters/jbig2/mmr_decoder.h"
#include "pdf/filters/jbig2/mq_decoder.h"

namespace scryva {
namespace {

// The context of each template is built from three pieces: the pixels of the row two above
// (w2) and of the row above (w1), taken from 24-bit windows over the bytes before, at and
// after the current byte, and the last pixels decoded in the current row (r0). In a window,
// the pixel at x + d lies at bit 15 - k - d, where k is x's position in its byte. The bit
// order of each context is the standard's: the typical-prediction contexts (kTypical) are
// contexts of the same store and must name the same neighbourhoods the encoder used.
template <int kTemplate>
struct GenericTemplate;

template <>
struct GenericTemplate<0> {
  static constexpr int kAtCount = 4;
  static constexpr int kAtBit[4] = {4, 10, 11, 15};
  static constexpr uint32_t kTypical = 0x9B25;
  static constexpr Jbig2AdaptivePixel kNominal[4] = {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
  static uint32_t Context(uint32_t w2, uint32_t w1, uint32_t r0, int k) {
    // Row above: x-3 .. x+3 in bits 10 .. 4; two above: x-2 .. x+2 in bits 15 .. 11.
    return (((w2 >> (13 - k)) & 0x1F) << 11) | (((w1 >> (12 - k)) & 0x7F) << 4) | (r0 & 0xF);
  }
};

template <>
struct GenericTemplate<1> {
  static constexpr int kAtCount = 1;
  static constexpr int kAtBit[4] = {3, 0, 0, 0};
  static constexpr uint32_t kTypical = 0x0795;
  static constexpr Jbig2AdaptivePixel kNominal[4] = {{3, -1}, {0, 0}, {0, 0}, {0, 0}};
  static uint32_t Context(uint32_t w2, uint32_t w1, uint32_t r0, int k) {
    // Row above: x-2 .. x+3 in bits 8 .. 3; two above: x-1 .. x+2 in bits 12 .. 9.
    return (((w2 >> (13 - k)) & 0xF) << 9) | (((w1 >> (12 - k)) & 0x3F) << 3) | (r0 & 0x7);
  }
};

template <>
struct GenericTemplate<2> {
  static constexpr int kAtCount = 1;
  static constexpr int kAtBit[4] = {2, 0, 0, 0};
  static constexpr uint32_t kTypical = 0x00E5;
  static constexpr Jbig2AdaptivePixel kNominal[4] = {{2, -1}, {0, 0}, {0, 0}, {0, 0}};
  static uint32_t Context(uint32_t w2, uint32_t w1, uint32_t r0, int k) {
    // Row above: x-2 .. x+2 in bits 6 .. 2; two above: x-1 .. x+1 in bits 9 .. 7.
    return (((w2 >> (14 - k)) & 0x7) << 7) | (((w1 >> (13 - k)) & 0x1F) << 2) | (r0 & 0x3);
  }
};

template <>
struct GenericTemplate<3> {
  static constexpr int kAtCount = 1;
  static constexpr int kAtBit[4] = {4, 0, 0, 0};
  static constexpr uint32_t kTypical = 0x0195;
  static constexpr Jbig2AdaptivePixel kNominal[4] = {{2, -1}, {0, 0}, {0, 0}, {0, 0}};
  static uint32_t Context(uint32_t, uint32_t w1, uint32_t r0, int k) {
    // Row above: x-3 .. x+2 in bits 9 .. 4.
    return (((w1 >> (13 - k)) & 0x3F) << 4) | (r0 & 0xF);
  }
};

template <int kTemplate>
constexpr uint32_t AtMask() {
  uint32_t mask = 0;
  for (int i = 0; i < GenericTemplate<kTemplate>::kAtCount; ++i) {
    mask |= 1u << GenericTemplate<kTemplate>::kAtBit[i];
  }
  return mask;
}

// Slides a 24-bit window over a row one byte on: the byte at index `next` enters.
inline uint32_t Slide(uint32_t window, const uint8_t* row, size_t next, size_t row_bytes) {
  const uint32_t byte = row != nullptr && next < row_bytes ? row[next] : 0;
  return ((window << 8) | byte) & 0xFFFFFF;
}

// An adaptive pixel: (x + dx, y + dy). In the current row only pixels left of x exist; those
// of the byte being gathered are still in `gathered` (k bits).
inline uint32_t AtPixel(const Jbig2Bitmap& bitmap, uint32_t x, uint32_t y,
                        Jbig2AdaptivePixel at, uint32_t gathered, int k) {
  const int64_t px = static_cast<int64_t>(x) + at.x;
  const int64_t py = static_cast<int64_t>(y) + at.y;
  if (at.y > 0 || (at.y == 0 && at.x >= 0) || px < 0 || py < 0) return 0;
  if (at.y == 0 && (px >> 3) == (x >> 3)) {
    return (gathered >> (k - 1 - (px & 7))) & 1;
  }
  return static_cast<uint32_t>(bitmap.GetPixel(px, py));
}

// Returns the rows decoded: all of them, or those before the decoder may not go on
// (MqDecoder::MayGoOn: its data ran out and its made-up allowance, if any, is spent), checked
// after every byte of a row since one row may be millions of pixels wide.
template <int kTemplate, bool kNominal>
uint32_t DecodeRows(MqDecoder& mq, Jbig2ContextStore& contexts, const Jbig2GenericParameters& p,
                    Jbig2Bitmap& bitmap) {
  using T = GenericTemplate<kTemplate>;
  EngineContext& ctx = bitmap.Heap().Context();
  const uint32_t width = bitmap.Width();
  const uint32_t height = bitmap.Height();
  const size_t row_bytes = bitmap.RowBytes();
  const Jbig2AdaptivePixel* at = p.at;
  int ltp = 0;
  for (uint32_t y = 0; y < height; ++y) {
    Jbig2ChargeRow(ctx, width);
    if (p.tpgdon) {
      ltp ^= mq.Decode(contexts[T::kTypical]);
      if (ltp != 0) {
        // A repeated row costs no decision but is still produced.
        if (!mq.MayGoOn(width)) return y;
        bitmap.CopyRow(y, static_cast<int64_t>(y) - 1);
        continue;
      }
    }
    const uint8_t* up1 = y >= 1 ? bitmap.Row(y - 1) : nullptr;
    const uint8_t* up2 = y >= 2 ? bitmap.Row(y - 2) : nullptr;
    uint8_t* row = bitmap.Row(y);
    uint32_t w1 = Slide(0, up1, 0, row_bytes);
    uint32_t w2 = Slide(0, up2, 0, row_bytes);
    uint32_t r0 = 0;
    for (size_t byte = 0; byte < row_bytes; ++byte) {
      w1 = Slide(w1, up1, byte + 1, row_bytes);
      w2 = Slide(w2, up2, byte + 1, row_bytes);
      const int count = static_cast<int>(std::min<size_t>(8, width - byte * 8));
      uint32_t gathered = 0;
      for (int k = 0; k < count; ++k) {
        const uint32_t x = static_cast<uint32_t>(byte * 8) + static_cast<uint32_t>(k);
        uint32_t pixel;
        if (p.use_skip && p.skip->GetPixel(x, y) != 0) {
          pixel = 0;
        } else {
          uint32_t context = T::Context(w2, w1, r0, k);
          if constexpr (!kNominal) {
            context &= ~AtMask<kTemplate>();
            for (int i = 0; i < T::kAtCount; ++i) {
              context |= AtPixel(bitmap, x, y, at[i], gathered, k) << T::kAtBit[i];
            }
          }
          pixel = static_cast<uint32_t>(mq.Decode(contexts[context]));
        }
        gathered = (gathered << 1) | pixel;
        r0 = (r0 << 1) | pixel;
      }
      row[byte] = static_cast<uint8_t>(gathered << (8 - count));
      if (!mq.MayGoOn(static_cast<uint64_t>(count))) return y;
    }
  }
  return height;
}

template <int kTemplate>
bool IsNominal(const Jbig2GenericParameters& p) {
  for (int i = 0; i < GenericTemplate<kTemplate>::kAtCount; ++i) {
    if (p.at[i].x != GenericTemplate<kTemplate>::kNominal[i].x ||
        p.at[i].y != GenericTemplate<kTemplate>::kNominal[i].y) {
      return false;
    }
  }
  return true;
}

template <int kTemplate>
uint32_t DecodeWithTemplate(MqDecoder& mq, Jbig2ContextStore& contexts,
                            const Jbig2GenericParameters& p, Jbig2Bitmap& bitmap,
                            bool allow_fast) {
  if (allow_fast && IsNominal<kTemplate>(p)) {
    return DecodeRows<kTemplate, true>(mq, contexts, p, bitmap);
  }
  return DecodeRows<kTemplate, false>(mq, contexts, p, bitmap);
}

uint32_t Decode(MqDecoder& mq, Jbig2ContextStore& contexts, const Jbig2GenericParameters& p,
                Jbig2Bitmap& bitmap, bool allow_fast) {
  // An empty region has nothing to decode (its typical-prediction decisions would set no
  // pixel).
  if (bitmap.Width() == 0 || bitmap.Height() == 0) return bitmap.Height();
  switch (p.template_id) {
    case 0: return DecodeWithTemplate<0>(mq, contexts, p, bitmap, allow_fast);
    case 1: return DecodeWithTemplate<1>(mq, contexts, p, bitmap, allow_fast);
    case 2: return DecodeWithTemplate<2>(mq, contexts, p, bitmap, allow_fast);
    case 3: return DecodeWithTemplate<3>(mq, contexts, p, bitmap, allow_fast);
    default: return bitmap.Height();
  }
}

}  // namespace

Jbig2GenericParameters Jbig2NominalGenericParameters(int template_id) {
  Jbig2GenericParameters p;
  p.template_id = template_id;
  const Jbig2AdaptivePixel* nominal = GenericTemplate<0>::kNominal;
  if (template_id == 1) nominal = GenericTemplate<1>::kNominal;
  if (template_id == 2) nominal = GenericTemplate<2>::kNominal;
  if (template_id == 3) nominal = GenericTemplate<3>::kNominal;
  for (int i = 0; i < 4; ++i) p.at[i] = nominal[i];
  return p;
}

uint32_t Jbig2DecodeGenericBitmap(MqDecoder& mq, Jbig2ContextStore& contexts,
                                  const Jbig2GenericParameters& parameters,
                                  Jbig2Bitmap& bitmap) {
  return Decode(mq, contexts, parameters, bitmap, true);
}

uint32_t Jbig2DecodeGenericBitmapGeneral(MqDecoder& mq, Jbig2ContextStore& contexts,
                                         const Jbig2GenericParameters& parameters,
                                         Jbig2Bitmap& bitmap) {
  return Decode(mq, contexts, parameters, bitmap, false);
}

void Jbig2DecodeGenericRegion(Jbig2Decoder& decoder, Jbig2Segment& segment,
                              Jbig2PageRecord* page) {
  Jbig2Heap& heap = decoder.Heap();
  Jbig2Cursor cursor(heap.Context(), segment.data);
  segment.region = Jbig2ReadRegionInfo(cursor);
  // A region of unknown length gives its real height in the row count after its data.
  if (segment.has_row_count) segment.region.height = segment.row_count;
  // Only the rows that can reach the page are decoded (and held).
  Jbig2RegionInfo shown = segment.region;
  shown.height = Jbig2RowsOnPage(segment, page);
  const uint8_t flags = cursor.ReadByte();
  Jbig2GenericParameters p;
  p.mmr = (flags & 1) != 0;
  p.template_id = (flags >> 1) & 3;
  p.tpgdon = (flags >> 3) & 1;
  // Arithmetic decoding writes every row it reaches and keeps no other: the region's fill
  // would only be overwritten. MMR data may end before the last row, leaving the fill.
  Jbig2BitmapHandle bitmap = p.mmr ? Jbig2AllocRegionBitmap(heap, shown)
                                   : Jbig2AllocRegionBitmapUnfilled(heap, shown);
  uint32_t rows = bitmap->Height();
  if (p.mmr) {
    Jbig2DecodeMmr(heap, cursor.Rest(), *bitmap, false);
  } else {
    const int at_count = p.template_id == 0 ? 4 : 1;
    for (int i = 0; i < at_count; ++i) {
      p.at[i].x = cursor.ReadI8();
      p.at[i].y = cursor.ReadI8();
    }
    Jbig2ContextStore contexts(heap, 16);
    // The region may decode its rows from made-up bytes as far as the stream's allowance goes.
    MqDecoder mq(Jbig2RegionCodedData(heap.Context(), cursor.Rest(), *bitmap), &heap.Counters(),
                 &heap.MadeUpAllowance());
    rows = Jbig2DecodeGenericBitmap(mq, contexts, p, *bitmap);
  }
  Jbig2PlaceDecodedRows(decoder, segment, page, std::move(bitmap), rows,
                        Jbig2PageRegionOp(page, segment.region));
}

}  // namespace scryva
