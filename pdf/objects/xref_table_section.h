#pragma once
// A classic cross-reference table: "xref", subsections of entry lines, "trailer".

#include <cstdint>

#include "pdf/objects/xref_section.h"

namespace scryva {

class DataSourceStream;
class InputStream;

class XRefTableSection final : public XRefSection {
 public:
  // Parses the table's subsection headers and its trailer from `stream`, which stands at
  // the keyword "xref". Runtime code 2 for anything malformed.
  XRefTableSection(PdfDocument& document, uint64_t offset, DataSourceStream& stream);

  size_t MemorySize() const override { return sizeof(*this) + CommonMemorySize(); }

 protected:
  // Reads each line at its place, `entry_bytes` after the one before; a line without the
  // entry's shape reads as unreadable (its lookup fails, the others do not).
  void ReadEntries(uint64_t offset, uint64_t entry_bytes, XRefEntry* out, size_t n) override;

 private:
  // Parses the trailer of a section that is not the newest and reads Prev and XRefStm from
  // it, keeping nothing.
  void ReadOlderTrailer(InputStream& stream);
  // Reads the line at the stream's place into `entry` and steps over it.
  void ReadEntryLine(InputStream& stream, uint64_t entry_bytes, XRefEntry& entry);
};

}  // namespace scryva
