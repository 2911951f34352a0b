#include "pdf/filters/filter_table.h"

#include <array>

#include "pdf/filters/ascii85_filter.h"
#include "pdf/filters/ascii_hex_filter.h"
#include "pdf/filters/ccitt_fax_filter.h"
#include "pdf/filters/dct_filter.h"
#include "pdf/filters/flate_filter.h"
#include "pdf/filters/jbig2_filter.h"
#include "pdf/filters/lzw_filter.h"
#include "pdf/filters/run_length_filter.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

void AsciiHexFactory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms&, bool,
                     ImageDecoderInfo**) {
  CreateAsciiHexFilter(ctx, provider);
}

void Ascii85Factory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms&, bool,
                    ImageDecoderInfo**) {
  CreateAscii85Filter(ctx, provider);
}

void DctFactory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms&, bool,
                ImageDecoderInfo** info) {
  CreateDctFilter(ctx, provider, info);
}

void CcittFaxFactory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms& parms,
                     bool, ImageDecoderInfo**) {
  CreateCcittFaxFilter(ctx, provider, ReadCcittFaxParameters(parms));
}

// LZW data takes the same predictors as Flate data: files use them both ways, and readers
// apply them to both.
void LzwFactory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms& parms,
                bool abbreviations, ImageDecoderInfo**) {
  const LzwParameters lzw = ReadLzwParameters(parms);
  const PredictorParameters predictor = ReadPredictorParameters(parms, abbreviations);
  CreateLzwFilter(ctx, provider, lzw, predictor);
}

void FlateFactory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms& parms,
                  bool abbreviations, ImageDecoderInfo**) {
  CreateFlateFilter(ctx, provider, ReadPredictorParameters(parms, abbreviations));
}

void RunLengthFactory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms&, bool,
                      ImageDecoderInfo**) {
  CreateRunLengthFilter(ctx, provider);
}

// The globals are a stream of their own, opened as any other stream's data is.
void Jbig2Factory(EngineContext& ctx, ProviderHandle& provider, const DecodeParms& parms, bool,
                  ImageDecoderInfo**) {
  const PdfObject globals = parms.Get("JBIG2Globals");
  CreateJbig2Filter(ctx, provider, globals.IsNull() ? ProviderHandle() : OpenStreamData(globals));
}

void RefuseInlineJbig2(EngineContext& ctx, ProviderHandle&, const DecodeParms&, bool,
                       ImageDecoderInfo**) {
  ThrowRuntimeError(ctx, kMalformed);
}

constexpr std::array<FilterTableEntry, 15> kFilterTable = {{
    {"ASCIIHexDecode", AsciiHexFactory, false},
    {"AHx", AsciiHexFactory, true},
    {"ASCII85Decode", Ascii85Factory, false},
    {"A85", Ascii85Factory, true},
    {"DCTDecode", DctFactory, false},
    {"DCT", DctFactory, true},
    {"CCITTFaxDecode", CcittFaxFactory, false},
    {"CCF", CcittFaxFactory, true},
    {"LZWDecode", LzwFactory, false},
    {"LZW", LzwFactory, true},
    {"FlateDecode", FlateFactory, false},
    {"Fl", FlateFactory, true},
    {"RunLengthDecode", RunLengthFactory, false},
    {"RL", RunLengthFactory, true},
    {"JBIG2Decode", Jbig2Factory, false},
}};

// The factories read their parameters through DecodeParms, which knows whether they come
// from an object or a raw operand, so the two tables share them but for JBIG2Decode.
constexpr std::array<FilterTableEntry, 15> MakeInlineTable() {
  std::array<FilterTableEntry, 15> table = kFilterTable;
  for (FilterTableEntry& entry : table) {
    if (entry.factory == Jbig2Factory) entry.factory = RefuseInlineJbig2;
  }
  return table;
}
constexpr std::array<FilterTableEntry, 15> kInlineFilterTable = MakeInlineTable();

const FilterTableEntry* Find(std::span<const FilterTableEntry> table, std::string_view name,
                             bool abbreviations) {
  for (const FilterTableEntry& entry : table) {
    if (entry.name == name && (!entry.abbreviation || abbreviations)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::span<const FilterTableEntry> FilterTable() { return kFilterTable; }
std::span<const FilterTableEntry> InlineFilterTable() { return kInlineFilterTable; }

const FilterTableEntry* FindFilterByName(std::string_view name, bool abbreviations) {
  return Find(kFilterTable, name, abbreviations);
}

const FilterTableEntry* FindInlineFilterByName(std::string_view name, bool abbreviations) {
  return Find(kInlineFilterTable, name, abbreviations);
}

}  // namespace scryva
