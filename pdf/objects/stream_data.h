#pragma once
// A stream object's decoded data, and the routines that read it whole.

#include <cstddef>
#include <cstdint>

#include "pdf/filters/image_decoder_info.h"
#include "pdf/io/block_provider.h"
#include "pdf/io/stream_opener.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class PdfObject;

// The one way to a stream's bytes: the raw bytes that its dictionary's data position and
// Length delimit in the document's stream source, decrypted when the object has a
// decryptor, then through its Filter list in order (the first name is applied to the raw
// bytes first) with the matching DecodeParms. `abbreviations` lets "F" and "DP" stand for
// the keys and the short filter names ("Fl", "AHx", ...) count, as page contents allow;
// `info`, when given, receives the DCT decoder's ImageDecoderInfo.
//
// Runtime code 2: not a stream (a dictionary without a data position), no stream source,
// Length missing, not an integer or negative, Filter neither a name nor an array, an element
// of the list that is not a name, DecodeParms that are not an array as long as the list.
// Runtime code 5: a filter name no table knows, "Crypt" in an object without a decryptor.
// The decoders raise their own errors as their data demands. Nothing is read until the
// first block is asked for (but the DCT decoder reads its header at once).
ProviderHandle OpenStreamData(const PdfObject& stream, bool abbreviations = false,
                              ImageDecoderInfo** info = nullptr);

// Opens streams with OpenStreamData; it holds nothing, so any number of providers may share
// one, and a provider may carry its own as a base.
class StreamDataOpener : public StreamOpener {
 public:
  ProviderHandle OpenStreamData(const PdfObject& stream, bool abbreviations) override;

 protected:
  ~StreamDataOpener() = default;
};

// Every byte of a provider, and how many there are (the buffer may be larger).
struct ProviderBytes {
  explicit ProviderBytes(EngineContext& ctx) : buffer(ctx) {}
  ByteBuffer buffer;
  size_t length = 0;
};

// Reads blocks until an empty one; the buffer grows to 1.5 times what it must hold whenever
// a block does not fit. Runtime code 0 when memory runs out.
ProviderBytes ReadProviderWhole(EngineContext& ctx, BlockProvider& provider);

// The first `length` decoded bytes of a stream (bytes beyond them are not read); runtime
// code 2 when the data ends before.
ByteBuffer ReadWholeStream(const PdfObject& stream, size_t length);

// The lookup table of an Indexed colour space given as a stream: (hival + 1) x `components`
// bytes. Runtime code 2 when hival lies outside 0..255, when `components` lies outside
// 1..kMaxColorComponents or when the data ends before the table is full.
ByteBuffer ReadIndexedLookupTable(const PdfObject& stream, int32_t hival, int32_t components);

// The most colour components a colour space can have.
inline constexpr int32_t kMaxColorComponents = 32;

}  // namespace scryva
