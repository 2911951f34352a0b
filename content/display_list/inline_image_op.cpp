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

// Filtered data: decoded until `size` bytes are had or the filters end (the rest stays as the
// caller cleared it). The content is consumed only as far as the filters read it; `filled`
// counts the bytes had, also when a filter fails part-way. False when what decoded is not the
// image as written: the filters failed after every sample was had (a damaged end marker or
// checksum), or their end marker never came and the data, ended by the EI after them, held
// fewer or more samples than the image's size.
bool DecodeFilteredData(EngineContext& ctx, InputStream& stream, const PdfValue& dictionary,
                        uint8_t* out, int64_t size, int64_t& filled) {
  if (StartsWithJpeg(ctx, dictionary)) stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
  auto data = MakeCounted<InlineImageDataProvider>(ctx, stream);
  InlineImageDataProvider& content = *data.Get();
  ProviderHandle provider = data;
  BuildInlineImageFilters(ctx, provider, dictionary, true);
  // Text data hold an "EI" between white space only where they end (hex digits cannot hold
  // one, and a base-85 line would have to be just "EI"), while their end marker is often
  // missing, so that the filter would read on into the content after the image. ("EI)" may
  // well begin a base-85 line: a delimiter after it does not end the data.)
  if (FirstInlineFilterIsAscii(ctx, dictionary)) content.EndAtKeyword(kClassWhitespace);
  // Whether the filters gave more than the samples.
  bool surplus = false;
  while (filled < size) {
    const BlockHandle block = provider->NextBlock();
    if (block->Length() == 0) break;
    const int64_t n = std::min<int64_t>(size - filled, static_cast<int64_t>(block->Length()));
    std::memcpy(out + filled, block->Data(), static_cast<size_t>(n));
    filled += n;
    surplus = static_cast<int64_t>(block->Length()) > n;
  }
  // Encoders end their data with a marker (and Flate with a checksum) that may follow the last
  // sample: the filters read on to their end, unless the content already stands at EI. A
  // filter whose end never comes stops at the EI that ends the image.
  content.EndAtKeyword(kClassTokenEnd);
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    for (;;) {
      const ByteSpan next = stream.Peek(2);
      if (next.size >= 2 && next.data[0] == 'E' && next.data[1] == 'I') break;
      if (provider->NextBlock()->Length() == 0) break;
      surplus = true;
    }
  });
  if (error && !error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
  if (error) return false;
  return !content.EndedAtKeyword() || (filled == size && !surplus);
}

// After the data: one stray byte may stand before the white space and EI, which is then
// consumed. False when EI does not stand there; `after_white` then tells whether the byte
// before the stream's position is white space.
bool ConsumeExpectedEndOfImage(InputStream& stream, bool& after_white) {
  const uint64_t start = stream.Position();
  if (stream.EnsureData(false) && !IsWhite(stream.CurrentByte()) && stream.CurrentByte() != 'E') {
    stream.Advance(1);
  }
  const uint64_t before_white = stream.Position();
  stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
  const ByteSpan next = stream.Peek(2);
  if (next.size >= 2 && next.data[0] == 'E' && next.data[1] == 'I') {
    stream.Advance(2);
    return true;
  }
  if (stream.Position() != before_white) {
    after_white = true;
  } else if (stream.Position() != start) {
    after_white = false;
  } else {
    const ByteSpan behind = stream.Behind(1);
    after_white = behind.size == 1 && IsWhite(behind.data[0]);
  }
  return false;
}

// Advances to the first EI that stands as a keyword: after white space (or at the start
// when `after_white`), before white space, a delimiter or the end of the data, where other
// readers find it too. True when found within `limit` bytes (the stream then stands at its
// "E"); otherwise the stream has moved on by the bytes searched.
bool SkipToEndOfImage(InputStream& stream, bool after_white, uint64_t limit) {
  for (uint64_t searched = 0; searched < limit && stream.EnsureData(false); ++searched) {
    const uint8_t byte = stream.CurrentByte();
    if (after_white && byte == 'E') {
      const ByteSpan span = stream.Peek(3);
      if (span.size >= 2 && span.data[1] == 'I' &&
          (span.size == 2 || (kCharacterClasses[span.data[2]] & kClassTokenEnd) != 0)) {
        return true;
      }
    }
    after_white = IsWhite(byte);
    stream.Advance(1);
  }
  return false;
}

// After data whose end cannot be measured (filters that failed part-way, or a dictionary that
// cannot be read): the image ends at the first EI that stands alone, however far.
void ConsumeUnmeasuredEndOfImage(InputStream& stream) {
  bool after_white = true;
  if (!SkipToEndOfImage(stream, after_white, UINT64_MAX) ||
      !ConsumeExpectedEndOfImage(stream, after_white)) {
    ThrowRuntimeError(stream.Context(), kMalformed);
  }
}

// The most bytes searched for EI where it does not follow the data that the image's size
// called for: a few stray bytes, data longer than the size, or (data too short, so that the
// EI was read as samples) the next image's. The image's own size bounds what a writer could
// have left over; the margin covers short images and the content between two of them. An EI
// farther away is more likely a byte pair inside other data than the image's end.
constexpr int64_t kEndOfImageSearchMargin = 4096;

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
    ConsumeUnmeasuredEndOfImage(stream);
    return op;
  }
  auto* samples = static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(size)));
  // Samples that the data do not reach stay zero.
  std::memset(samples, 0, static_cast<size_t>(size));
  const bool filtered = !object.GetKnownKey(kImageKeyFilter, true).IsNull();
  int64_t filled = 0;
  bool whole = true;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    if (filtered) {
      whole = DecodeFilteredData(ctx, stream, *op->dictionary, samples, size, filled);
    } else {
      CopyRawData(ctx, stream, samples, size);
    }
  });
  if (error) {
    // An image whose filters cannot decode it is skipped, and so is one of which nothing
    // decoded; one whose data turn malformed part-way draws the rows had. Its end is
    // searched for, and only data without an end ends the content.
    if (!error->IsRuntime(kUnsupported) && !(filtered && error->IsRuntime(kMalformed))) {
      ThrowError(ctx, *error);
    }
    // Where the filters stopped is not where the data end (an unknown filter reads nothing).
    op->skip = error->IsRuntime(kUnsupported) || filled == 0;
    op->in_part = !op->skip;
    ConsumeUnmeasuredEndOfImage(stream);
  } else {
    bool after_white = false;
    if (!ConsumeExpectedEndOfImage(stream, after_white)) {
      // The data do not end where the image's decoding stopped: the image ends at the next
      // EI that stands as a keyword, near enough to be its own, and draws what decoded.
      const uint64_t limit = static_cast<uint64_t>(size) + kEndOfImageSearchMargin;
      if (!SkipToEndOfImage(stream, after_white, limit)) ThrowRuntimeError(ctx, kMalformed);
      stream.Advance(2);
      whole = false;
    }
    op->in_part = !whole;
  }
  op->samples = samples;
  op->size = size;
  return op;
}

}  // namespace scryva
