#pragma once
// Text regions: symbols placed one after the other along strips, each instance possibly
// refined. The decoding procedure serves both the text region segment and the symbols that a
// dictionary builds by aggregation.

#include <cstdint>

#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/jbig2_bitmap.h"

namespace scryva {

class Jbig2ContextStore;
class Jbig2Cursor;
class Jbig2Decoder;
class Jbig2Heap;
class Jbig2HuffmanTable;
class MqDecoder;
struct Jbig2IntegerContexts;
struct Jbig2PageRecord;
struct Jbig2Segment;

// The corner of a symbol instance that its coordinates name.
enum class Jbig2RefCorner : uint8_t { kBottomLeft = 0, kTopLeft = 1, kBottomRight = 2, kTopRight = 3 };

struct Jbig2TextRegionParameters {
  bool huffman = false;
  bool refine = false;
  int log_strips = 0;  // strips of 2^log_strips rows (columns when transposed)
  Jbig2RefCorner ref_corner = Jbig2RefCorner::kTopLeft;
  bool transposed = false;  // S runs down the columns and T across them
  Jbig2ComposeOp op = Jbig2ComposeOp::kOr;
  int32_t ds_offset = 0;
  int refinement_template = 0;
  Jbig2AdaptivePixel refinement_at[2];
  uint32_t instances = 0;
  // The symbols instances refer to by number; a null entry is a symbol not decoded yet.
  const Jbig2Bitmap* const* symbols = nullptr;
  uint64_t symbol_count = 0;
  int symbol_code_length = 0;
  // With Huffman coding: the table of each field (null where the region has none, which the
  // field's use then reports), and the symbol-ID table; without one, symbol IDs are
  // fixed-length codes of symbol_code_length bits.
  const Jbig2HuffmanTable* fs = nullptr;
  const Jbig2HuffmanTable* ds = nullptr;
  const Jbig2HuffmanTable* dt = nullptr;
  const Jbig2HuffmanTable* rdw = nullptr;
  const Jbig2HuffmanTable* rdh = nullptr;
  const Jbig2HuffmanTable* rdx = nullptr;
  const Jbig2HuffmanTable* rdy = nullptr;
  const Jbig2HuffmanTable* rsize = nullptr;
  const Jbig2HuffmanTable* symbol_ids = nullptr;
};

// Where the coded values come from: the arithmetic decoder with its integer contexts, or the
// bit cursor for Huffman coding. Refinements use `refinement_contexts` (2^16 contexts) either
// way; with Huffman coding each refinement is arithmetic-coded in a byte run of its own.
struct Jbig2TextRegionCoder {
  MqDecoder* mq = nullptr;
  Jbig2IntegerContexts* integers = nullptr;
  Jbig2Cursor* cursor = nullptr;
  Jbig2ContextStore* refinement_contexts = nullptr;
};

// Decodes the instances into `region`, which holds the region's starting pixels.
// kJbig2Malformed for a symbol ID without a symbol, an out-of-band value where a number is
// due, a field without a table, or coordinates beyond 32 bits.
void Jbig2DecodeTextRegionBitmap(Jbig2Heap& heap, const Jbig2TextRegionParameters& parameters,
                                 Jbig2TextRegionCoder& coder, Jbig2Bitmap& region);

// The text region segment (types 4, 6, 7).
void Jbig2DecodeTextRegion(Jbig2Decoder& decoder, Jbig2Segment& segment, Jbig2PageRecord* page);

// Reads the symbol-ID code lengths of a Huffman text region (run-length coded after a table
// of 35 run codes) and builds `table` from them; the cursor is left at a byte boundary.
void Jbig2ReadSymbolIdTable(Jbig2Heap& heap, Jbig2Cursor& cursor, uint64_t symbol_count,
                            Jbig2HuffmanTable& table);

}  // namespace scryva
