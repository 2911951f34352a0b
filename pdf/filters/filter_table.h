#pragma once
// The tables that map filter names to the factories of their decoders.

#include <cstddef>
#include <span>
#include <string_view>

#include "pdf/filters/decode_parms.h"
#include "pdf/filters/image_decoder_info.h"
#include "pdf/io/block_provider.h"

namespace scryva {

// Replaces `provider` by a new decoder over it. `parms` are the filter's DecodeParms,
// `abbreviations` lets the abbreviated key names of inline images count, and `info`, when
// given, receives the decoder's ImageDecoderInfo (only the DCT decoder has one).
using FilterFactory = void (*)(EngineContext& ctx, ProviderHandle& provider,
                               const DecodeParms& parms, bool abbreviations,
                               ImageDecoderInfo** info);

struct FilterTableEntry {
  std::string_view name;
  FilterFactory factory;
  // The name is the short form that inline images may use ("AHx" for "ASCIIHexDecode").
  bool abbreviation;
};

// Stream objects: every full name and its short form, in lookup order.
std::span<const FilterTableEntry> FilterTable();
// Inline images: the same names and order. Parameters come from the raw dictionary operand,
// and JBIG2Decode is refused (runtime code 2): its globals would have to be a stream object.
std::span<const FilterTableEntry> InlineFilterTable();

// The first entry whose name equals `name` and that is a full name or, with `abbreviations`,
// a short form; null when there is none. "Crypt" is in neither table.
const FilterTableEntry* FindFilterByName(std::string_view name, bool abbreviations);
const FilterTableEntry* FindInlineFilterByName(std::string_view name, bool abbreviations);

}  // namespace scryva
