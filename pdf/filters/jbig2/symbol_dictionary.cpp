#include "pdf/filters/jbig2/symbol_dictionary.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/huffman_table.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_integer_decoder.h"
#include "pdf/filters/jbig2/jbig2_row_work.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mmr_decoder.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "pdf/filters/jbig2/tables_segment.h"
#include "pdf/filters/jbig2/text_region.h"

namespace scryva {
namespace {

struct DictionaryHeader {
  bool huffman = false;
  bool refine_aggregate = false;
  int dh_table = 0;
  int dw_table = 0;
  int bitmap_size_table = 0;
  int aggregate_table = 0;
  bool contexts_used = false;
  bool contexts_retained = false;
  Jbig2GenericParameters generic;
  int refinement_template = 0;
  Jbig2AdaptivePixel refinement_at[2];
  uint32_t exported = 0;
  uint32_t new_symbols = 0;
};

DictionaryHeader ReadHeader(Jbig2Cursor& cursor) {
  DictionaryHeader h;
  const uint16_t flags = cursor.ReadU16();
  h.huffman = (flags & 1) != 0;
  h.refine_aggregate = (flags & 2) != 0;
  h.dh_table = (flags >> 2) & 3;
  h.dw_table = (flags >> 4) & 3;
  h.bitmap_size_table = (flags >> 6) & 1;
  h.aggregate_table = (flags >> 7) & 1;
  h.contexts_used = (flags & 0x100) != 0;
  h.contexts_retained = (flags & 0x200) != 0;
  h.generic.template_id = (flags >> 10) & 3;
  h.refinement_template = (flags >> 12) & 1;
  if (!h.huffman) {
    const int at_count = h.generic.template_id == 0 ? 4 : 1;
    for (int i = 0; i < at_count; ++i) {
      h.generic.at[i].x = cursor.ReadI8();
      h.generic.at[i].y = cursor.ReadI8();
    }
  }
  if (h.refine_aggregate && h.refinement_template == 0) {
    for (Jbig2AdaptivePixel& at : h.refinement_at) {
      at.x = cursor.ReadI8();
      at.y = cursor.ReadI8();
    }
  }
  h.exported = cursor.ReadU32();
  h.new_symbols = cursor.ReadU32();
  return h;
}

// One dictionary's decoding: the coding state, the input symbols and the new symbols so far.
class SymbolDictDecoder {
 public:
  SymbolDictDecoder(Jbig2Decoder& decoder, Jbig2Segment& segment, Jbig2Cursor& cursor,
                    const DictionaryHeader& header)
      : decoder_(decoder),
        heap_(decoder.Heap()),
        ctx_(heap_.Context()),
        segment_(segment),
        cursor_(cursor),
        h_(header),
        new_symbols_(heap_, header.new_symbols) {}
  SymbolDictDecoder(const SymbolDictDecoder&) = delete;
  SymbolDictDecoder& operator=(const SymbolDictDecoder&) = delete;
  ~SymbolDictDecoder() { heap_.Free(symbols_); }

  void Decode();

 private:
  void CollectInputs();
  void StartArithmetic();
  int64_t Value(Jbig2ContextStore Jbig2IntegerContexts::*store, const Jbig2HuffmanTable* table,
                bool* oob = nullptr);
  Jbig2BitmapHandle DecodeSymbol(int64_t width, int64_t height);
  Jbig2BitmapHandle Aggregate(int64_t width, int64_t height, int64_t instances);
  Jbig2BitmapHandle RefineOne(int64_t width, int64_t height);
  void DecodeCollectiveBitmap(int64_t height, uint32_t first, uint32_t end,
                              const uint32_t* widths);
  void AddNewSymbol(Jbig2BitmapHandle symbol);
  void Export();
  void CheckNotExhausted() {
    if (!h_.huffman) Jbig2CheckNotExhausted(ctx_, *mq_);
  }

  Jbig2Decoder& decoder_;
  Jbig2Heap& heap_;
  EngineContext& ctx_;
  Jbig2Segment& segment_;
  Jbig2Cursor& cursor_;
  const DictionaryHeader& h_;

  // Input symbols (exported by the referred dictionaries), then the new ones as they come:
  // the numbering that refinement, aggregation and the export flags use.
  Jbig2Bitmap** symbols_ = nullptr;
  uint64_t input_count_ = 0;
  uint64_t total_ = 0;
  int code_length_ = 0;
  Jbig2BitmapList new_symbols_;
  const Jbig2SymbolDictionary* retained_from_ = nullptr;

  const Jbig2HuffmanTable* dh_ = nullptr;
  const Jbig2HuffmanTable* dw_ = nullptr;
  const Jbig2HuffmanTable* bitmap_size_ = nullptr;
  const Jbig2HuffmanTable* aggregate_ = nullptr;

  std::optional<MqDecoder> mq_;
  std::optional<Jbig2IntegerContexts> integers_;
  std::optional<Jbig2ContextStore> generic_contexts_;
  std::optional<Jbig2ContextStore> refinement_contexts_;
};

void SymbolDictDecoder::CollectInputs() {
  for (uint32_t r = 0; r < segment_.referred_count; ++r) {
    const Jbig2Segment& referred = *segment_.referred[r];
    if (const Jbig2BitmapList* symbols = Jbig2SegmentSymbols(referred)) {
      input_count_ += symbols->Count();
      const auto* dictionary = static_cast<const Jbig2SymbolDictionary*>(referred.result);
      if (dictionary->generic_contexts != nullptr) retained_from_ = dictionary;
    } else if (!h_.huffman || Jbig2SegmentTable(referred) == nullptr) {
      // Arithmetic dictionaries refer to dictionaries only; Huffman ones also to tables.
      Jbig2Fail(ctx_, kJbig2BadReferenceType);
    }
  }
  total_ = input_count_ + h_.new_symbols;
  symbols_ =
      static_cast<Jbig2Bitmap**>(heap_.AllocateWithinLimit(total_, sizeof(Jbig2Bitmap*)));
  std::fill(symbols_, symbols_ + total_, nullptr);
  uint64_t n = 0;
  for (uint32_t r = 0; r < segment_.referred_count; ++r) {
    if (const Jbig2BitmapList* list = Jbig2SegmentSymbols(*segment_.referred[r])) {
      for (uint32_t i = 0; i < list->Count(); ++i) symbols_[n++] = list->Get(i);
    }
  }
  if (h_.refine_aggregate) {
    code_length_ = Jbig2SymbolCodeLength(total_);
    // Huffman-coded symbol IDs have at least one bit.
    if (h_.huffman) code_length_ = std::max(code_length_, 1);
  }
}

void SymbolDictDecoder::Decode() {
  using C = Jbig2IntegerContexts;
  CollectInputs();
  if (h_.huffman) {
    Jbig2TableSelector tables(decoder_, segment_);
    dh_ = tables.Select(h_.dh_table, {4, 5}, 3);
    dw_ = tables.Select(h_.dw_table, {2, 3}, 3);
    bitmap_size_ = tables.Select(h_.bitmap_size_table, {1}, 1);
    aggregate_ = tables.Select(h_.aggregate_table, {1}, 1);
    if (h_.refine_aggregate) refinement_contexts_.emplace(heap_, 16);
  } else {
    StartArithmetic();
  }
  // Without refinement or aggregation, Huffman-coded symbols of a height class are cut from
  // one bitmap that follows the class's widths.
  const bool collective = h_.huffman && !h_.refine_aggregate;
  uint32_t* widths = nullptr;
  if (collective) {
    widths = static_cast<uint32_t*>(heap_.AllocateWithinLimit(h_.new_symbols, sizeof(uint32_t)));
  }
  const Jbig2HeapBlock release_widths(heap_, widths);

  int64_t height = 0;
  uint32_t decoded = 0;
  while (decoded < h_.new_symbols) {
    CheckNotExhausted();
    height += Value(&C::iadh, dh_);
    if (height < 0 || height > INT32_MAX) Jbig2Fail(ctx_, kJbig2Malformed);
    int64_t width = 0;
    const uint32_t first = decoded;
    for (;;) {
      bool oob = false;
      const int64_t step = Value(&C::iadw, dw_, &oob);
      if (oob) break;
      // More symbols than the dictionary announced.
      if (decoded >= h_.new_symbols) Jbig2Fail(ctx_, kJbig2Malformed);
      width += step;
      if (width < 0 || width > INT32_MAX) Jbig2Fail(ctx_, kJbig2Malformed);
      if (collective) {
        widths[decoded] = static_cast<uint32_t>(width);
      } else {
        AddNewSymbol(DecodeSymbol(width, height));
      }
      ++decoded;
      CheckNotExhausted();
    }
    if (collective) DecodeCollectiveBitmap(height, first, decoded, widths);
  }
  Export();
}

void SymbolDictDecoder::StartArithmetic() {
  mq_.emplace(cursor_.Rest(), &heap_.Counters());
  integers_.emplace(heap_, code_length_);
  generic_contexts_.emplace(heap_, 16);
  if (h_.refine_aggregate) refinement_contexts_.emplace(heap_, 16);
  if (h_.contexts_used) {
    // Going on from where a referred dictionary left its contexts.
    if (retained_from_ == nullptr) Jbig2Fail(ctx_, kJbig2NoRetainedContexts);
    generic_contexts_->CopyFrom(*retained_from_->generic_contexts);
    if (refinement_contexts_ && retained_from_->refinement_contexts != nullptr) {
      refinement_contexts_->CopyFrom(*retained_from_->refinement_contexts);
    }
  }
}

int64_t SymbolDictDecoder::Value(Jbig2ContextStore Jbig2IntegerContexts::*store,
                                 const Jbig2HuffmanTable* table, bool* oob) {
  bool out_of_band = false;
  int64_t value;
  if (h_.huffman) {
    if (table == nullptr) Jbig2Fail(ctx_, kJbig2Malformed);
    value = table->Decode(cursor_, out_of_band);
  } else {
    value = Jbig2DecodeInteger(ctx_, *mq_, (*integers_).*store, out_of_band);
  }
  if (out_of_band) {
    if (oob == nullptr) Jbig2Fail(ctx_, kJbig2Malformed);
    *oob = true;
    return 0;
  }
  if (oob != nullptr) *oob = false;
  if (value < INT32_MIN || value > INT32_MAX) Jbig2Fail(ctx_, kJbig2Malformed);
  return value;
}

Jbig2BitmapHandle SymbolDictDecoder::Aggregate(int64_t width, int64_t height, int64_t instances) {
  Jbig2BitmapHandle symbol = Jbig2AllocBitmap(heap_, width, height, 0);
  Jbig2TextRegionParameters p;
  p.huffman = h_.huffman;
  p.refine = true;
  p.refinement_template = h_.refinement_template;
  p.refinement_at[0] = h_.refinement_at[0];
  p.refinement_at[1] = h_.refinement_at[1];
  p.instances = static_cast<uint32_t>(instances);
  p.symbols = symbols_;
  p.symbol_count = total_;
  p.symbol_code_length = code_length_;
  Jbig2TextRegionCoder coder;
  coder.refinement_contexts = &*refinement_contexts_;
  if (h_.huffman) {
    p.fs = &decoder_.StandardTable(6);
    p.ds = &decoder_.StandardTable(8);
    p.dt = &decoder_.StandardTable(11);
    p.rdw = p.rdh = p.rdx = p.rdy = &decoder_.StandardTable(15);
    p.rsize = &decoder_.StandardTable(1);
    coder.cursor = &cursor_;
  } else {
    coder.mq = &*mq_;
    coder.integers = &*integers_;
  }
  Jbig2DecodeTextRegionBitmap(heap_, p, coder, *symbol);
  return symbol;
}

Jbig2BitmapHandle SymbolDictDecoder::RefineOne(int64_t width, int64_t height) {
  using C = Jbig2IntegerContexts;
  uint64_t id;
  int64_t dx, dy;
  std::span<const uint8_t> huffman_data;
  if (h_.huffman) {
    id = cursor_.ReadBits(code_length_);
    dx = Value(nullptr, &decoder_.StandardTable(15));
    dy = Value(nullptr, &decoder_.StandardTable(15));
    const int64_t size = Value(nullptr, &decoder_.StandardTable(1));
    cursor_.AlignToByte();
    huffman_data = cursor_.Take(static_cast<size_t>(size));
  } else {
    id = Jbig2DecodeSymbolId(*mq_, integers_->iaid, code_length_);
    dx = Value(&C::iardx, nullptr);
    dy = Value(&C::iardy, nullptr);
  }
  if (id >= total_ || symbols_[id] == nullptr) Jbig2Fail(ctx_, kJbig2Malformed);
  Jbig2BitmapHandle symbol = Jbig2AllocBitmap(heap_, width, height, 0);
  Jbig2RefinementParameters r;
  r.template_id = h_.refinement_template;
  r.reference = symbols_[id];
  r.reference_dx = static_cast<int32_t>(dx);
  r.reference_dy = static_cast<int32_t>(dy);
  r.at[0] = h_.refinement_at[0];
  r.at[1] = h_.refinement_at[1];
  uint32_t rows;
  if (h_.huffman) {
    MqDecoder mq(huffman_data, &heap_.Counters());
    rows = Jbig2DecodeRefinementBitmap(mq, *refinement_contexts_, r, *symbol);
  } else {
    rows = Jbig2DecodeRefinementBitmap(*mq_, *refinement_contexts_, r, *symbol);
  }
  Jbig2RequireAllRows(ctx_, rows, *symbol);
  return symbol;
}

Jbig2BitmapHandle SymbolDictDecoder::DecodeSymbol(int64_t width, int64_t height) {
  using C = Jbig2IntegerContexts;
  if (!h_.refine_aggregate) {
    Jbig2BitmapHandle symbol = Jbig2AllocBitmap(heap_, width, height, 0);
    const uint32_t rows = Jbig2DecodeGenericBitmap(*mq_, *generic_contexts_, h_.generic, *symbol);
    Jbig2RequireAllRows(ctx_, rows, *symbol);
    return symbol;
  }
  const int64_t instances = Value(&C::iaai, aggregate_);
  if (instances > 1) return Aggregate(width, height, instances);
  if (instances == 1) return RefineOne(width, height);
  Jbig2Fail(ctx_, kJbig2Malformed);
}

void SymbolDictDecoder::AddNewSymbol(Jbig2BitmapHandle symbol) {
  if (symbols_ != nullptr) symbols_[input_count_ + new_symbols_.Count()] = symbol.Get();
  new_symbols_.Append(std::move(symbol));
}

void SymbolDictDecoder::DecodeCollectiveBitmap(int64_t height, uint32_t first, uint32_t end,
                                               const uint32_t* widths) {
  // The symbols of a height class side by side, stored as they are (size 0) or MMR-coded.
  uint64_t total_width = 0;
  for (uint32_t i = first; i < end; ++i) total_width += widths[i];
  if (total_width > INT32_MAX) Jbig2Fail(ctx_, kJbig2TooLarge);
  const int64_t size = Value(nullptr, bitmap_size_);
  if (size < 0) Jbig2Fail(ctx_, kJbig2Malformed);
  cursor_.AlignToByte();
  Jbig2BitmapHandle collective =
      Jbig2AllocBitmap(heap_, static_cast<int64_t>(total_width), height, 0);
  if (size == 0) {
    const size_t row_bytes = collective->RowBytes();
    const std::span<const uint8_t> rows = cursor_.Take(collective->ByteSize());
    const uint8_t last_mask = (total_width & 7) == 0
                                  ? 0xFF
                                  : static_cast<uint8_t>(0xFF << (8 - (total_width & 7)));
    for (uint32_t y = 0; y < collective->Height(); ++y) {
      uint8_t* row = collective->Row(y);
      std::memcpy(row, rows.data() + row_bytes * y, row_bytes);
      // Bits past the width stay 0 in every bitmap.
      if (row_bytes > 0) row[row_bytes - 1] &= last_mask;
    }
  } else {
    Jbig2DecodeMmr(heap_, cursor_.Take(static_cast<size_t>(size)), *collective, false);
  }
  int64_t x = 0;
  for (uint32_t i = first; i < end; ++i) {
    AddNewSymbol(Jbig2CopyArea(heap_, *collective, x, 0, widths[i], height));
    x += widths[i];
  }
}

void SymbolDictDecoder::Export() {
  using C = Jbig2IntegerContexts;
  auto* result =
      heap_.New<Jbig2SymbolDictionary>(heap_, std::min<uint64_t>(h_.exported, total_));
  segment_.result = result;
  // Runs alternate between symbols left out and symbols exported, starting with left out.
  uint64_t index = 0;
  bool exported = false;
  while (index < total_) {
    CheckNotExhausted();
    const int64_t run = Value(&C::iaex, &decoder_.StandardTable(1));
    if (run < 0 || static_cast<uint64_t>(run) > total_ - index) Jbig2Fail(ctx_, kJbig2Malformed);
    if (exported) {
      for (uint64_t i = index; i < index + static_cast<uint64_t>(run); ++i) {
        result->exported.Append(Jbig2BitmapHandle(symbols_[i]));
      }
    }
    index += static_cast<uint64_t>(run);
    exported = !exported;
  }
  if (h_.contexts_retained && !h_.huffman) {
    result->generic_contexts = heap_.New<Jbig2ContextStore>(heap_, 16);
    result->generic_contexts->CopyFrom(*generic_contexts_);
    if (refinement_contexts_) {
      result->refinement_contexts = heap_.New<Jbig2ContextStore>(heap_, 16);
      result->refinement_contexts->CopyFrom(*refinement_contexts_);
    }
  }
}

}  // namespace

Jbig2SymbolDictionary::~Jbig2SymbolDictionary() {
  heap_.Delete(generic_contexts);
  heap_.Delete(refinement_contexts);
}

void Jbig2DecodeSymbolDict(Jbig2Decoder& decoder, Jbig2Segment& segment) {
  Jbig2Cursor cursor(decoder.Heap().Context(), segment.data);
  const DictionaryHeader header = ReadHeader(cursor);
  SymbolDictDecoder dictionary(decoder, segment, cursor, header);
  dictionary.Decode();
}

const Jbig2BitmapList* Jbig2SegmentSymbols(const Jbig2Segment& segment) {
  if (segment.type != kJbig2SymbolDictionary || segment.result == nullptr) return nullptr;
  return &static_cast<const Jbig2SymbolDictionary*>(segment.result)->exported;
}

}  // namespace scryva
