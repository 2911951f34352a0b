#include "content/display_list/inline_image_op.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "colour/document_color_context.h"
#include "content/resources/image_entries.h"
#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"
#include "pdf/objects/copy_value.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/inline_image_data_provider.h"
#include "pdf/objects/inline_image_filters.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

bool IsWhite(uint8_t byte) { return (kCharacterClasses[byte] & kClassWhitespace) != 0; }

// Unfiltered data: exactly `size` bytes of the content stream.
void CopyRawData(EngineContext& ctx, InputStream& stream, uint8_t* out, int64_t size) {
  int64_t filled = 0;
  while (filled < size) {
    const int64_t wanted = std::min<int64_t>(size - filled, 4096);
    // Peek may show more than asked for.
    const ByteSpan span = stream.Peek(static_cast<size_t>(wanted));
    if (span.size == 0) ThrowRuntimeError(ctx, kMalformed);
    const size_t n = std::min(span.size, static_cast<size_t>(wanted));
    std::memcpy(out + filled, span.data, n);
    stream.Advance(n);
    filled += static_cast<int64_t>(n);
  }
}

// Whether the image's first filter is DCTDecode: JPEG data begins with a marker byte (0xFF),
// so white space between ID and it (ID and a CR LF) is the line end, not data.
bool StartsWithJpeg(EngineContext& ctx, const PdfValue& dictionary) {
  const std::string_view name = FirstInlineFilterName(ctx, dictionary);
  return name == "DCTDecode" || name == "DCT";
}

// Filtered data: decoded until `size` bytes are had or the filters end (the rest reads as
// zero bytes). The content is consumed only as far as the filters read it.
void DecodeFilteredData(EngineContext& ctx, InputStream& stream, const PdfValue& dictionary,
                        uint8_t* out, int64_t size) {
  if (StartsWithJpeg(ctx, dictionary)) stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
  ProviderHandle provider = MakeCounted<InlineImageDataProvider>(ctx, stream);
  BuildInlineImageFilters(ctx, provider, dictionary, true);
  int64_t filled = 0;
  while (filled < size) {
    const BlockHandle block = provider->NextBlock();
    if (block->Length() == 0) break;
    const int64_t n = std::min<int64_t>(size - filled, static_cast<int64_t>(block->Length()));
    std::memcpy(out + filled, block->Data(), static_cast<size_t>(n));
    filled += n;
  }
  std::memset(out + filled, 0, static_cast<size_t>(size - filled));
  // Encoders end their data with a marker (and Flate with a checksum) that may follow the last
  // sample: the filters read on to their end, unless the content already stands at EI.
  for (;;) {
    const ByteSpan next = stream.Peek(2);
    if (next.size >= 2 && next.data[0] == 'E' && next.data[1] == 'I') break;
    if (provider->NextBlock()->Length() == 0) break;
  }
}

// After the data: one stray byte may stand before the white space and EI.
void ConsumeEndOfImage(InputStream& stream) {
  if (stream.EnsureData(false) && !IsWhite(stream.CurrentByte()) && stream.CurrentByte() != 'E') {
    stream.Advance(1);
  }
  stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
  stream.ExpectKeyword("EI");
}

// After data whose filters failed part-way: the image ends at the first EI that stands
// after white space and before white space, a delimiter or the end of the data, where other
// readers find it too. Nothing found leaves the stream at the end.
void SkipToEndOfImage(InputStream& stream) {
  bool after_white = true;
  while (stream.EnsureData(false)) {
    const uint8_t byte = stream.CurrentByte();
    if (after_white && byte == 'E') {
      const ByteSpan span = stream.Peek(3);
      if (span.size >= 2 && span.data[1] == 'I' &&
          (span.size == 2 || (kCharacterClasses[span.data[2]] & kClassTokenEnd) != 0)) {
        return;
      }
    }
    after_white = IsWhite(byte);
    stream.Advance(1);
  }
}

}  // namespace

InlineImageOp* RecordInlineImage(EngineContext& ctx, Arena& arena,
                                 const OptionalObject& resources, const PdfValue& dictionary,
                                 InputStream& stream) {
  auto* op = arena.New<InlineImageOp>();
  op->dictionary = CopyValueToArena(arena, dictionary);
  const PdfObject object(ctx, op->dictionary, {}, nullptr);
  // The dictionary is checked and sized now; its colour space is resolved again when drawn,
  // against the colour context of that render.
  int64_t size = 0;
  const std::optional<ErrorRecord> unreadable = TryRun(ctx, [&] {
    DocumentColorContext colors;
    ImageEntries entries;
    ReadImageDict(ctx, object, resources, colors, true, nullptr, 0, entries);
    size = CheckedImageDataBytes(ctx, entries.record);
  });
  if (unreadable) {
    // A dictionary that does not describe an image we can draw (a name where a number
    // belongs, a missing size, a colour space we cannot use) loses only the image: its data
    // cannot be measured, so it ends at the first EI that stands alone, and the content
    // goes on after it.
    if (!unreadable->IsRuntime(kMalformed) && !unreadable->IsRuntime(kUnsupported)) {
      ThrowError(ctx, *unreadable);
    }
    op->skip = true;
    SkipToEndOfImage(stream);
    ConsumeEndOfImage(stream);
    return op;
  }
  auto* samples = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(size)));
  const bool filtered = !object.GetKnownKey(kImageKeyFilter, true).IsNull();
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    if (filtered) {
      DecodeFilteredData(ctx, stream, *op->dictionary, samples, size);
    } else {
      CopyRawData(ctx, stream, samples, size);
    }
  });
  if (error) {
    // An image whose filters cannot decode it is skipped; when its data is malformed, its
    // end is searched for, and only data without an end ends the content.
    if (!error->IsRuntime(kUnsupported) && !(filtered && error->IsRuntime(kMalformed))) {
      ThrowError(ctx, *error);
    }
    // Where the filters stopped is not where the data end (an unknown filter reads nothing).
    op->skip = true;
    SkipToEndOfImage(stream);
  }
  ConsumeEndOfImage(stream);
  op->samples = samples;
  op->size = size;
  return op;
}

}  // namespace scryva
