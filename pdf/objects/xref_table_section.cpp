#include "pdf/objects/xref_table_section.h"

#include "pdf/io/character_classes.h"
#include "pdf/io/data_source_stream.h"
#include "pdf/objects/indirect_object_reader.h"
#include "pdf/objects/integer_token.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/plain_trailer.h"
#include "pdf/objects/xref_table_entry.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// Plain white space only: inside a table, "%" is no comment.
void SkipWhiteBytes(InputStream& stream) {
  stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
}

// The bytes looked at for a plain trailer: room for a few references and a file
// identifier.
constexpr size_t kPlainTrailerWindow = 512;

bool AtDigit(InputStream& stream) {
  return stream.EnsureData(false) &&
         (kCharacterClasses[stream.CurrentByte()] & kClassNotDigit) == 0;
}

}  // namespace

XRefTableSection::XRefTableSection(PdfDocument& document, uint64_t offset,
                                   DataSourceStream& stream)
    : XRefSection(document, offset) {
  EngineContext& ctx = Context();
  // A few entries in all are read on the way (see KeepEarlyEntries).
  XRefEntry early[kEarlyEntries];
  size_t early_count = 0;
  bool few = true;
  stream.ExpectKeyword("xref");
  stream.SkipWhitespaceAndComments();
  for (;;) {
    stream.EnsureData(true);
    if (stream.CurrentByte() == 't') break;
    if (!AtDigit(stream)) ThrowRuntimeError(ctx, kMalformed);
    const int32_t first = ReadIntegerToken(stream);
    SkipWhiteBytes(stream);
    if (!AtDigit(stream)) ThrowRuntimeError(ctx, kMalformed);
    const int32_t count = ReadIntegerToken(stream);
    SkipWhiteBytes(stream);
    few = few && static_cast<uint64_t>(count) <= kEarlyEntries - early_count;
    // The first line shows how long the lines of this subsection are (and is read with it
    // when the entries are kept).
    uint64_t entry_bytes = kTableEntryBytes;
    if (count > 0) {
      const ByteSpan line = stream.Peek(kMaxTableEntryBytes);
      entry_bytes = MeasureTableEntryStride(line.data, line.size, HeaderOffset(),
                                            few ? &early[early_count] : nullptr);
    }
    AddSubsection(first, count, stream.Position(), entry_bytes);
    if (few) {
      if (count > 0) {
        stream.Advance(entry_bytes);
        ++early_count;
      }
      for (int32_t i = 1; i < count; ++i) ReadEntryLine(stream, entry_bytes, early[early_count++]);
    } else {
      // The lines are not read now; only their number is trusted to find what follows. A
      // count that runs past the end of the file leaves no "trailer" to find: code 2 below.
      stream.Advance(entry_bytes * static_cast<uint64_t>(count));
    }
    SkipWhiteBytes(stream);
  }
  stream.ExpectKeyword("trailer");
  stream.SkipWhitespaceAndComments();
  if (offset == document.NewestSectionOffset()) {
    TakeTrailer(ReadHeaderlessObject(ctx, stream));
    ReadHiddenStream();
  } else {
    ReadOlderTrailer(stream);
  }
  if (few) KeepEarlyEntries(early, early_count);
}

void XRefTableSection::ReadOlderTrailer(InputStream& stream) {
  // Older trailers are never merged in: once their Prev and XRefStm are read they are of no
  // further use. One written plainly is read from its bytes; any other is parsed onto the
  // document's scratch object, one after another, so that a chain of thousands of updates
  // makes no object (and arena) for each.
  const ByteSpan window = stream.Peek(kPlainTrailerWindow);
  PlainTrailerOffsets plain;
  if (ReadPlainTrailer(window.data, window.size, window.size < kPlainTrailerWindow, plain)) {
    SetTrailerOffsets(plain.has_prev, plain.prev, plain.has_hidden_stream, plain.hidden_stream);
    return;
  }
  PdfDocument& document = Document();
  CountedHandle<LoadedObject> scratch = document.TakeTrailerScratch();
  ChunkedSequence<PdfValue>& values = scratch->ParseStack();
  const size_t before = values.Count();
  // (An error leaves the scratch to be dropped here, whatever the parse left on it.)
  ParseObjectBody(*scratch, stream);
  ReadTrailerOffsets(scratch);
  while (values.Count() > before) values.PopBack();
  document.ReturnTrailerScratch(std::move(scratch));
}

void XRefTableSection::ReadEntryLine(InputStream& stream, uint64_t entry_bytes, XRefEntry& entry) {
  entry = XRefEntry{};
  const ByteSpan line = stream.Peek(static_cast<size_t>(entry_bytes));
  if (!ParseTableEntry(line.data, line.size, entry_bytes, HeaderOffset(), entry)) {
    entry.kind = XRefEntryKind::kUnreadable;
  }
  stream.Advance(entry_bytes);
}

void XRefTableSection::ReadEntries(uint64_t offset, uint64_t entry_bytes, XRefEntry* out,
                                   size_t n) {
  DataSourceStream stream(Document().Source(), offset);
  for (size_t i = 0; i < n; ++i) ReadEntryLine(stream, entry_bytes, out[i]);
}

}  // namespace scryva
