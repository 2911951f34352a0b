#include "pdf/filters/jbig2/text_region.h"

#include <optional>

#include "pdf/filters/jbig2/huffman_table.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_integer_decoder.h"
#include "pdf/filters/jbig2/jbig2_page.h"
#include "pdf/filters/jbig2/jbig2_row_work.h"
#include "pdf/filters/jbig2/jbig2_segment.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "pdf/filters/jbig2/symbol_dictionary.h"
#include "pdf/filters/jbig2/tables_segment.h"

namespace scryva {
namespace {

// Coordinates are 32-bit quantities; sums that leave that range only come from damaged data.
int64_t Checked32(EngineContext& ctx, int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) Jbig2Fail(ctx, kJbig2Malformed);
  return value;
}

class InstanceReader {
 public:
  InstanceReader(Jbig2Heap& heap, const Jbig2TextRegionParameters& p, Jbig2TextRegionCoder& coder)
      : ctx_(heap.Context()), p_(p), coder_(coder) {}

  // A value that may be out of band (the end of a strip).
  std::optional<int64_t> MaybeValue(Jbig2ContextStore Jbig2IntegerContexts::*store,
                                    const Jbig2HuffmanTable* table) {
    bool oob = false;
    int64_t value;
    if (p_.huffman) {
      if (table == nullptr) Jbig2Fail(ctx_, kJbig2Malformed);
      value = table->Decode(*coder_.cursor, oob);
    } else {
      value = Jbig2DecodeInteger(ctx_, *coder_.mq, coder_.integers->*store, oob);
    }
    if (oob) return std::nullopt;
    return Checked32(ctx_, value);
  }
  int64_t Value(Jbig2ContextStore Jbig2IntegerContexts::*store, const Jbig2HuffmanTable* table) {
    const std::optional<int64_t> value = MaybeValue(store, table);
    if (!value) Jbig2Fail(ctx_, kJbig2Malformed);
    return *value;
  }
  uint64_t SymbolId() {
    if (!p_.huffman) {
      return Jbig2DecodeSymbolId(*coder_.mq, coder_.integers->iaid, p_.symbol_code_length);
    }
    if (p_.symbol_ids == nullptr) return coder_.cursor->ReadBits(p_.symbol_code_length);
    bool oob = false;
    return static_cast<uint64_t>(p_.symbol_ids->Decode(*coder_.cursor, oob));
  }
  void CheckNotExhausted() {
    if (!p_.huffman) Jbig2CheckNotExhausted(ctx_, *coder_.mq);
  }

 private:
  EngineContext& ctx_;
  const Jbig2TextRegionParameters& p_;
  Jbig2TextRegionCoder& coder_;
};

// A refined instance: the symbol grown by (dw, dh), refined with the reference centred by the
// size change and moved by (dx, dy).
Jbig2BitmapHandle RefineInstance(Jbig2Heap& heap, const Jbig2TextRegionParameters& p,
                                 Jbig2TextRegionCoder& coder, InstanceReader& in,
                                 const Jbig2Bitmap& symbol) {
  EngineContext& ctx = heap.Context();
  using C = Jbig2IntegerContexts;
  const int64_t dw = in.Value(&C::iardw, p.rdw);
  const int64_t dh = in.Value(&C::iardh, p.rdh);
  const int64_t dx = in.Value(&C::iardx, p.rdx);
  const int64_t dy = in.Value(&C::iardy, p.rdy);
  int64_t size = 0;
  if (p.huffman) {
    size = in.Value(nullptr, p.rsize);
    if (size < 0) Jbig2Fail(ctx, kJbig2Malformed);
    coder.cursor->AlignToByte();
  }
  Jbig2BitmapHandle refined =
      Jbig2AllocBitmap(heap, int64_t{symbol.Width()} + dw, int64_t{symbol.Height()} + dh, 0);
  Jbig2RefinementParameters r;
  r.template_id = p.refinement_template;
  r.reference = &symbol;
  // Halving rounds down, also for a negative change: -3 gives -2.
  r.reference_dx = static_cast<int32_t>(Checked32(ctx, (dw >> 1) + dx));
  r.reference_dy = static_cast<int32_t>(Checked32(ctx, (dh >> 1) + dy));
  r.at[0] = p.refinement_at[0];
  r.at[1] = p.refinement_at[1];
  uint32_t rows;
  if (p.huffman) {
    MqDecoder mq(coder.cursor->Take(static_cast<size_t>(size)), &heap.Counters());
    rows = Jbig2DecodeRefinementBitmap(mq, *coder.refinement_contexts, r, *refined);
  } else {
    rows = Jbig2DecodeRefinementBitmap(*coder.mq, *coder.refinement_contexts, r, *refined);
  }
  Jbig2RequireAllRows(ctx, rows, *refined);
  return refined;
}

}  // namespace

void Jbig2DecodeTextRegionBitmap(Jbig2Heap& heap, const Jbig2TextRegionParameters& p,
                                 Jbig2TextRegionCoder& coder, Jbig2Bitmap& region) {
  EngineContext& ctx = heap.Context();
  using C = Jbig2IntegerContexts;
  InstanceReader in(heap, p, coder);
  const int64_t strip_size = int64_t{1} << p.log_strips;
  const Jbig2RefCorner corner = p.ref_corner;
  const bool right = corner == Jbig2RefCorner::kTopRight || corner == Jbig2RefCorner::kBottomRight;
  const bool bottom =
      corner == Jbig2RefCorner::kBottomLeft || corner == Jbig2RefCorner::kBottomRight;

  int64_t strip_t = -in.Value(&C::iadt, p.dt) * strip_size;
  int64_t first_s = 0;
  uint64_t instances = 0;
  while (instances < p.instances) {
    in.CheckNotExhausted();
    strip_t = Checked32(ctx, strip_t + in.Value(&C::iadt, p.dt) * strip_size);
    int64_t s = 0;
    // The instances of one strip, until the out-of-band S step that ends it.
    for (bool first = true;; first = false) {
      if (first) {
        first_s = Checked32(ctx, first_s + in.Value(&C::iafs, p.fs));
        s = first_s;
      } else {
        const std::optional<int64_t> step = in.MaybeValue(&C::iads, p.ds);
        if (!step) break;
        s = Checked32(ctx, s + *step + p.ds_offset);
      }
      int64_t t_in_strip = 0;
      if (p.log_strips > 0) {
        t_in_strip = p.huffman ? coder.cursor->ReadBits(p.log_strips) : in.Value(&C::iait, nullptr);
      }
      const int64_t t = strip_t + t_in_strip;
      const uint64_t id = in.SymbolId();
      if (id >= p.symbol_count || p.symbols[id] == nullptr) Jbig2Fail(ctx, kJbig2Malformed);
      const Jbig2Bitmap* symbol = p.symbols[id];

      Jbig2BitmapHandle refined;
      if (p.refine) {
        const int64_t refine =
            p.huffman ? coder.cursor->ReadBit() : in.Value(&C::iari, nullptr);
        if (refine != 0) refined = RefineInstance(heap, p, coder, in, *symbol);
      }
      const Jbig2Bitmap& instance = refined ? *refined : *symbol;
      const int64_t width = instance.Width();
      const int64_t height = instance.Height();

      // S names the instance's far edge along the strip for right corners (bottom corners when
      // transposed): move to it before placing, and past the instance after.
      if (!p.transposed && right) s += width - 1;
      if (p.transposed && bottom) s += height - 1;
      int64_t x, y;
      if (!p.transposed) {
        x = right ? s - width + 1 : s;
        y = bottom ? t - height + 1 : t;
      } else {
        x = right ? t - width + 1 : t;
        y = bottom ? s - height + 1 : s;
      }
      Jbig2Compose(region, instance, x, y, p.op);
      Jbig2ChargeRow(ctx, static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
      if (!p.transposed && !right) s += width - 1;
      if (p.transposed && !bottom) s += height - 1;
      s = Checked32(ctx, s);
      ++instances;
      in.CheckNotExhausted();
    }
  }
}

void Jbig2ReadSymbolIdTable(Jbig2Heap& heap, Jbig2Cursor& cursor, uint64_t symbol_count,
                            Jbig2HuffmanTable& table) {
  EngineContext& ctx = heap.Context();
  // The code lengths are themselves coded with 35 run codes: 0 to 31 a length, 32 repeats
  // the previous length, 33 and 34 give runs of zero lengths.
  uint8_t run_lengths[35];
  for (uint8_t& length : run_lengths) length = static_cast<uint8_t>(cursor.ReadBits(4));
  Jbig2HuffmanTable runs(heap);
  runs.BuildIndexed(run_lengths);

  auto* lengths = static_cast<uint8_t*>(heap.AllocateWithinLimit(symbol_count, 1));
  const Jbig2HeapBlock release_lengths(heap, lengths);
  uint64_t i = 0;
  while (i < symbol_count) {
    bool oob = false;
    const int64_t code = runs.Decode(cursor, oob);
    if (code < 32) {
      lengths[i++] = static_cast<uint8_t>(code);
      continue;
    }
    uint64_t repeat;
    uint8_t value = 0;
    if (code == 32) {
      // Repeats need a length before them.
      if (i == 0) Jbig2Fail(ctx, kJbig2Malformed);
      value = lengths[i - 1];
      repeat = 3 + cursor.ReadBits(2);
    } else if (code == 33) {
      repeat = 3 + cursor.ReadBits(3);
    } else {
      repeat = 11 + cursor.ReadBits(7);
    }
    if (repeat > symbol_count - i) Jbig2Fail(ctx, kJbig2Malformed);
    for (uint64_t k = 0; k < repeat; ++k) lengths[i++] = value;
  }
  cursor.AlignToByte();
  table.BuildIndexed({lengths, static_cast<size_t>(symbol_count)});
}

void Jbig2DecodeTextRegion(Jbig2Decoder& decoder, Jbig2Segment& segment, Jbig2PageRecord* page) {
  Jbig2Heap& heap = decoder.Heap();
  EngineContext& ctx = heap.Context();
  Jbig2Cursor cursor(ctx, segment.data);
  segment.region = Jbig2ReadRegionInfo(cursor);
  const uint16_t flags = cursor.ReadU16();
  Jbig2TextRegionParameters p;
  p.huffman = (flags & 1) != 0;
  p.refine = (flags & 2) != 0;
  p.log_strips = (flags >> 2) & 3;
  p.ref_corner = static_cast<Jbig2RefCorner>((flags >> 4) & 3);
  p.transposed = (flags & 0x40) != 0;
  p.op = static_cast<Jbig2ComposeOp>((flags >> 7) & 3);
  const int default_pixel = (flags >> 9) & 1;
  const int ds_offset = (flags >> 10) & 0x1F;
  p.ds_offset = ds_offset >= 16 ? ds_offset - 32 : ds_offset;
  p.refinement_template = (flags >> 15) & 1;
  uint16_t huffman_flags = 0;
  if (p.huffman) huffman_flags = cursor.ReadU16();
  if (p.refine && p.refinement_template == 0) {
    for (Jbig2AdaptivePixel& at : p.refinement_at) {
      at.x = cursor.ReadI8();
      at.y = cursor.ReadI8();
    }
  }
  p.instances = cursor.ReadU32();

  // The symbols of the referred dictionaries, numbered one after the other.
  uint64_t symbol_count = 0;
  for (uint32_t r = 0; r < segment.referred_count; ++r) {
    const Jbig2Segment& referred = *segment.referred[r];
    if (const Jbig2BitmapList* symbols = Jbig2SegmentSymbols(referred)) {
      symbol_count += symbols->Count();
    } else if (Jbig2SegmentTable(referred) == nullptr) {
      Jbig2Fail(ctx, kJbig2BadReferenceType);
    }
  }
  auto* symbols = static_cast<const Jbig2Bitmap**>(
      heap.AllocateWithinLimit(symbol_count, sizeof(const Jbig2Bitmap*)));
  const Jbig2HeapBlock release_symbols(heap, symbols);
  uint64_t n = 0;
  for (uint32_t r = 0; r < segment.referred_count; ++r) {
    if (const Jbig2BitmapList* list = Jbig2SegmentSymbols(*segment.referred[r])) {
      for (uint32_t i = 0; i < list->Count(); ++i) symbols[n++] = list->Get(i);
    }
  }
  p.symbols = symbols;
  p.symbol_count = symbol_count;
  p.symbol_code_length = Jbig2SymbolCodeLength(symbol_count);

  // The region starts with its default pixel; instances are combined into it.
  Jbig2BitmapHandle bitmap = Jbig2AllocBitmap(heap, static_cast<int32_t>(segment.region.width),
                                              static_cast<int32_t>(segment.region.height),
                                              default_pixel);
  Jbig2TextRegionCoder coder;
  std::optional<Jbig2ContextStore> refinement_contexts;
  if (p.refine) coder.refinement_contexts = &refinement_contexts.emplace(heap, 16);
  if (p.huffman) {
    Jbig2HuffmanTable symbol_ids(heap);
    Jbig2ReadSymbolIdTable(heap, cursor, symbol_count, symbol_ids);
    p.symbol_ids = &symbol_ids;
    Jbig2TableSelector tables(decoder, segment);
    p.fs = tables.Select(huffman_flags & 3, {6, 7}, 3);
    p.ds = tables.Select((huffman_flags >> 2) & 3, {8, 9, 10}, 3);
    p.dt = tables.Select((huffman_flags >> 4) & 3, {11, 12, 13}, 3);
    p.rdw = tables.Select((huffman_flags >> 6) & 3, {14, 15}, 3);
    p.rdh = tables.Select((huffman_flags >> 8) & 3, {14, 15}, 3);
    p.rdx = tables.Select((huffman_flags >> 10) & 3, {14, 15}, 3);
    p.rdy = tables.Select((huffman_flags >> 12) & 3, {14, 15}, 3);
    p.rsize = tables.Select((huffman_flags >> 14) & 1, {1}, 1);
    coder.cursor = &cursor;
    Jbig2DecodeTextRegionBitmap(heap, p, coder, *bitmap);
  } else {
    MqDecoder mq(cursor.Rest(), &heap.Counters());
    Jbig2IntegerContexts integers(heap, p.symbol_code_length);
    coder.mq = &mq;
    coder.integers = &integers;
    Jbig2DecodeTextRegionBitmap(heap, p, coder, *bitmap);
  }
  Jbig2PlaceRegion(decoder, segment, page, std::move(bitmap),
                   Jbig2PageRegionOp(page, segment.region));
}

}  // namespace scryva
