#include "pdf/objects/xref_stream_section.h"

#include "pdf/io/data_source_stream.h"
#include "pdf/objects/indirect_object_reader.h"
#include "pdf/objects/integer_token.h"
#include "pdf/objects/object_cursors.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "pdf/objects/value_checks.h"
#include "runtime/engine_error.h"

namespace scryva {

XRefStreamSection::XRefStreamSection(PdfDocument& document, uint64_t offset,
                                     DataSourceStream& stream)
    : XRefSection(document, offset) {
  EngineContext& ctx = Context();
  // The header is read but not checked: a section is found by its offset, not its number.
  stream.SkipWhitespaceAndComments();
  ReadIntegerToken(stream);
  stream.SkipWhitespaceAndComments();
  ReadIntegerToken(stream);
  stream.SkipWhitespaceAndComments();
  stream.ExpectKeyword("obj");
  TakeTrailer(ReadHeaderlessObject(ctx, stream));
  const PdfObject dictionary = PdfObject::FromLoaded(ctx, Trailer(), &document);

  const PdfObject w = dictionary.GetArray("W");
  const size_t stated = w.Count() < 3 ? w.Count() : 3;
  for (size_t i = 0; i < stated; ++i) {
    const int32_t width = w.IntAt(static_cast<int64_t>(i));
    // Wider fields cannot be held in 64 bits; negative ones mean nothing.
    if (width < 0 || width > kMaxFieldWidth) ThrowRuntimeError(ctx, kMalformed);
    widths_[i] = static_cast<uint8_t>(width);
    entry_width_ += static_cast<uint64_t>(width);
  }
  // Entries of no bytes would all be alike, and any count of them would fit in no data.
  if (entry_width_ == 0) ThrowRuntimeError(ctx, kMalformed);

  const OptionalObject index = dictionary.GetOptionalArray("Index");
  if (index) {
    // Walked with a cursor: indexing an array from its start for each pair would make a
    // long Index take time quadratic in its length.
    uint64_t running = 0;
    for (ArrayCursor cursor(index.Get()); !cursor.AtEnd();) {
      const int32_t first = PdfValueToInt(ctx, cursor.Get().Value());
      ++cursor;
      // An odd count leaves the last pair without its count.
      if (cursor.AtEnd()) ThrowRuntimeError(ctx, kMalformed);
      const int32_t entries = PdfValueToInt(ctx, cursor.Get().Value());
      ++cursor;
      AddSubsection(first, entries, running, entry_width_);
      running += static_cast<uint64_t>(entries) * entry_width_;
    }
  } else {
    AddSubsection(0, dictionary.GetInt("Size"), 0, entry_width_);
  }
}

void XRefStreamSection::ReadEntries(uint64_t offset, uint64_t /*entry_bytes*/, XRefEntry* out,
                                    size_t n) {
  EngineContext& ctx = Context();
  if (offset >= known_data_length_ || n > (known_data_length_ - offset) / entry_width_) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  AccountedPtr<DecodedStream> reader = std::move(parked_reader_);
  if (!reader || reader->Position() > offset) {
    reader.reset();
    const PdfObject dictionary = PdfObject::FromLoaded(ctx, Trailer(), &Document());
    reader = MakeAccounted<DecodedStream>(ctx, OpenStreamData(dictionary));
  }
  reader->Advance(offset - reader->Position());
  uint64_t fields[3];
  for (size_t i = 0; i < n; ++i) {
    const ByteSpan entry_bytes = reader->Peek(static_cast<size_t>(entry_width_));
    if (entry_bytes.size < entry_width_) {
      known_data_length_ = reader->Position() + entry_bytes.size;
      ThrowRuntimeError(ctx, kMalformed);
    }
    reader->ReadFields(fields, widths_, 3);
    XRefEntry& entry = out[i];
    entry = XRefEntry{};
    // Without a type field every entry is an object in use.
    const uint64_t type = widths_[0] == 0 ? 1 : fields[0];
    if (type == 1) {
      if (fields[2] > 65535) ThrowRuntimeError(ctx, kMalformed);
      entry.kind = XRefEntryKind::kInUse;
      entry.generation = static_cast<int32_t>(fields[2]);
      // An offset this far out is unreadable anyway; saturating keeps it so.
      const auto header = static_cast<uint64_t>(HeaderOffset());
      entry.offset = fields[1] > UINT64_MAX - header ? UINT64_MAX : fields[1] + header;
    } else if (type == 2) {
      if (fields[1] > static_cast<uint64_t>(INT32_MAX)) ThrowRuntimeError(ctx, kMalformed);
      entry.kind = XRefEntryKind::kCompressed;
      entry.stream_number = static_cast<int32_t>(fields[1]);
      // The index is informational (objects are found by number in the stream).
      entry.index = fields[2] > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(fields[2]);
    } else {
      // Type 0, and types that later versions may define, read as free.
      entry.kind = XRefEntryKind::kFree;
    }
  }
  parked_reader_ = std::move(reader);
}

}  // namespace scryva
