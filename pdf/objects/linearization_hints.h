#pragma once
// What the hint tables of a linearized file answer: the page objects without the page tree,
// and the byte ranges a page, the outlines or the named destinations need, which the data
// source is asked for before they are read.

#include <cstdint>

#include "pdf/io/range_set.h"
#include "pdf/objects/pdf_value.h"

namespace scryva {

class PdfDocument;

// True when the hint tables are loaded. The first call of a linearized file reads them; a
// malformed hint stream (runtime code 2) leaves them unavailable for good, so that every
// later request covers the whole file. Other errors pass on and a later call tries again.
bool EnsureHintTables(PdfDocument& document);
// Reads the primary hint stream (and the overflow stream of a four-element "H") into the
// document's tables, under the hint lock; nothing happens when they are present. Runtime
// code 2 for a missing "S", an "H" that is not two or four offsets inside the file, malformed
// table data (ReadHintTables), or pages whose objects outnumber the file's objects.
void ReadHintStream(PdfDocument& document);

// The object number of page `page`'s page object: "O" for the first page without reading
// the hints; -1 for other pages when the file is not linearized or has no usable hints.
// Runtime code 2 for a page outside 0..N-1 of a linearized file.
int32_t LinearizedPageObjectNumber(PdfDocument& document, int32_t page);
// The page whose page object is `number`; -1 without hints (unless it is "O"). Runtime code
// 2 when no page has it.
int32_t LinearizedPageIndexFromNumber(PdfDocument& document, int32_t number);
// The same for a reference; a nonzero generation is runtime code 2 (linearized files number
// their objects afresh).
int32_t LinearizedPageIndexFromRef(PdfDocument& document, const PdfReference& reference);

// Byte ranges, half-open, as absolute file offsets. "The whole file" is [0, length).
ByteRangeSet RequestWholeFile(PdfDocument& document);
// What must arrive before the document can be opened: everything before the hint stream.
ByteRangeSet RequestFirstPart(PdfDocument& document);
// The hint streams, the start of the main cross-reference section and the end of the file;
// empty when "H" is not two or four integers.
ByteRangeSet RequestHintRanges(PdfDocument& document);
// The first page: [0, E) less the primary hint stream.
ByteRangeSet FirstPageRanges(PdfDocument& document);
// The page's objects, the cross-reference entries that locate them and the shared object
// groups it uses. Runtime code 2 for a page outside the document or when object 1 (where
// the pages after the first begin) is not in use with generation 0.
ByteRangeSet PageByteRanges(PdfDocument& document, int32_t page);
// The outline and named-destination groups, with the first page before them.
ByteRangeSet OutlineRanges(PdfDocument& document);
ByteRangeSet NamedDestRanges(PdfDocument& document);

// These compute the ranges above and send them to the data source; nothing else.
void RequestHintTables(PdfDocument& document);
void RequestPageData(PdfDocument& document, int32_t page);
void RequestOutlineData(PdfDocument& document);
void RequestNamedDestData(PdfDocument& document);

// Entries of a cross-reference table are 20 bytes: a block of 128 of them is 2560 bytes.
inline constexpr int64_t kXRefBlockEntries = 128;
inline constexpr int64_t kXRefBlockBytes = 2560;
// The start of the main cross-reference section read with the hints: enough for its first
// entries and their subsection header.
inline constexpr int64_t kMainSectionHead = 2688;
// The end of the file read with the hints: the trailer and "startxref".
inline constexpr int64_t kFileTail = 512;

}  // namespace scryva
