#include "pdf/objects/stream_data.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "pdf/filters/filter_table.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/range_data_source.h"
#include "pdf/io/raw_stream_provider.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/object_decryptor.h"
#include "pdf/objects/object_resolver.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

constexpr std::string_view kCrypt = "Crypt";

// One filter of the list over `provider`: a decoder from the table, or the object's crypt
// filter for "Crypt".
void ApplyFilter(ProviderHandle& provider, const PdfObject& name, const PdfObject& parms,
                 bool abbreviations, ImageDecoderInfo** info, const ObjectDecryptor* decryptor) {
  EngineContext& ctx = name.Context();
  const std::string_view text = name.NameText();
  if (const FilterTableEntry* entry = FindFilterByName(text, abbreviations)) {
    entry->factory(ctx, provider, DecodeParms::FromObject(parms), abbreviations, info);
    return;
  }
  if (text == kCrypt && decryptor != nullptr) {
    decryptor->WrapNamedFilter(ctx, provider, parms);
    return;
  }
  ThrowRuntimeError(ctx, kUnsupported);
}

// The parameters of a filter that is not in a list of several: some writers put them in a
// list of one ("/DecodeParms [<< ... >>]" or "[null]") for a single Filter name, or give a
// bare dictionary for a Filter list of one name.
PdfObject SingleFilterParms(const PdfObject& parms) {
  if (parms.Type() == kValueArray && parms.Count() == 1) return parms.At(0);
  return parms;
}

bool NamesCrypt(const PdfObject& filters) {
  for (size_t i = 0; i < filters.Count(); ++i) {
    const PdfObject element = filters.At(static_cast<int64_t>(i));
    if (element.Type() == kValueName && element.NameText() == kCrypt) return true;
  }
  return false;
}

}  // namespace

ProviderHandle OpenStreamData(const PdfObject& stream, bool abbreviations,
                              ImageDecoderInfo** info) {
  EngineContext& ctx = stream.Context();
  const PdfContainer& dictionary = ValueAsDictionary(ctx, stream.Value());
  // Only a dictionary that "stream" followed has a data position; no file has data at its
  // first byte.
  if (dictionary.stream_position <= 0) ThrowRuntimeError(ctx, kMalformed);
  ObjectResolver* document = stream.Document();
  DataSourceHandle file = document != nullptr ? document->StreamSource() : DataSourceHandle();
  if (!file) ThrowRuntimeError(ctx, kMalformed);
  const int32_t length = stream.GetIntSaturated("Length");
  if (length < 0) ThrowRuntimeError(ctx, kMalformed);

  // A Length that runs past the end of the file ends the data there, so that the raw
  // provider knows its end when it hands out the last byte.
  const auto start = static_cast<uint64_t>(dictionary.stream_position);
  const uint64_t end = std::min(start + static_cast<uint64_t>(length), file->Length());
  ProviderHandle provider = MakeCounted<RawStreamProvider>(
      ctx, MakeCounted<RangeDataSource>(ctx, std::move(file), start, end));

  const PdfObject filter = stream.GetKnownKey(kImageKeyFilter, abbreviations);
  const PdfObject parms = stream.GetKnownKey(kImageKeyDecodeParms, abbreviations);
  const ObjectDecryptor* decryptor =
      stream.Block() != nullptr ? stream.Block()->Decryptor() : nullptr;

  // The document's stream cipher applies unless the filter list places decryption itself,
  // and never to metadata that the document keeps readable.
  const bool metadata_in_clear = decryptor != nullptr && decryptor->LeavesMetadataInClear() &&
                                 stream.Get("Type").Type() == kValueName &&
                                 stream.Get("Type").NameText() == "Metadata";
  const bool decrypt_first = decryptor != nullptr && !metadata_in_clear;
  if (filter.IsNull()) {
    if (decrypt_first) decryptor->WrapStream(ctx, provider);
  } else if (filter.Type() == kValueName) {
    if (decrypt_first && filter.NameText() != kCrypt) decryptor->WrapStream(ctx, provider);
    ApplyFilter(provider, filter, SingleFilterParms(parms), abbreviations, info, decryptor);
  } else if (filter.Type() == kValueArray) {
    const size_t count = filter.Count();
    const bool bare_parms = count == 1 && parms.Type() == kValueDictionary;
    if (!parms.IsNull() && !bare_parms &&
        (parms.Type() != kValueArray || parms.Count() != count)) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    // A list that names Crypt says where decryption happens; otherwise it comes first.
    if (decrypt_first && !NamesCrypt(filter)) decryptor->WrapStream(ctx, provider);
    for (size_t i = 0; i < count; ++i) {
      const auto index = static_cast<int64_t>(i);
      const PdfObject name = filter.At(index).AsName();
      const PdfObject element_parms =
          parms.IsNull() ? PdfObject(ctx) : bare_parms ? parms : parms.At(index);
      ApplyFilter(provider, name, element_parms, abbreviations, info, decryptor);
    }
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  return provider;
}

ProviderHandle StreamDataOpener::OpenStreamData(const PdfObject& stream, bool abbreviations) {
  return scryva::OpenStreamData(stream, abbreviations);
}

ProviderBytes ReadProviderWhole(EngineContext& ctx, BlockProvider& provider) {
  ProviderBytes bytes(ctx);
  for (;;) {
    BlockHandle block = provider.NextBlock();
    const size_t n = block->Length();
    if (n == 0) break;
    const size_t needed = bytes.length + n;
    if (needed > bytes.buffer.Size()) {
      // Half again as much as needed, so that a long stream is copied a few times only.
      const size_t grown = needed > SIZE_MAX / 3 * 2 ? needed : needed + needed / 2;
      bytes.buffer.ResizeKeep(grown);
    }
    std::memcpy(bytes.buffer.Data() + bytes.length, block->Data(), n);
    bytes.length = needed;
  }
  return bytes;
}

ByteBuffer ReadWholeStream(const PdfObject& stream, size_t length) {
  EngineContext& ctx = stream.Context();
  ProviderHandle provider = OpenStreamData(stream);
  ByteBuffer bytes(ctx, length);
  size_t filled = 0;
  while (filled < length) {
    BlockHandle block = provider->NextBlock();
    if (block->Length() == 0) ThrowRuntimeError(ctx, kMalformed);
    const size_t n = std::min(block->Length(), length - filled);
    std::memcpy(bytes.Data() + filled, block->Data(), n);
    filled += n;
  }
  return bytes;
}

ByteBuffer ReadIndexedLookupTable(const PdfObject& stream, int32_t hival, int32_t components) {
  EngineContext& ctx = stream.Context();
  if (hival < 0 || hival > 255) ThrowRuntimeError(ctx, kMalformed);
  if (components < 1 || components > kMaxColorComponents) ThrowRuntimeError(ctx, kMalformed);
  const size_t size = static_cast<size_t>(hival + 1) * static_cast<size_t>(components);
  DecodedStream data(OpenStreamData(stream));
  const ByteSpan span = data.Peek(size);
  if (span.size < size) ThrowRuntimeError(ctx, kMalformed);
  ByteBuffer table(ctx, size);
  std::memcpy(table.Data(), span.data, size);
  return table;
}

}  // namespace scryva
