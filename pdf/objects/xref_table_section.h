#pragma once
// A classic cross-reference table: "xref", subsections of 20-byte lines, "trailer".

#include <cstdint>

#include "pdf/objects/xref_section.h"

namespace scryva {

class DataSourceStream;

class XRefTableSection final : public XRefSection {
 public:
  // Parses the table's subsection headers and its trailer from `stream`, which stands at
  // the keyword "xref". Runtime code 2 for anything malformed.
  XRefTableSection(PdfDocument& document, uint64_t offset, DataSourceStream& stream);

  size_t MemorySize() const override { return sizeof(*this) + CommonMemorySize(); }

  static constexpr uint64_t kEntryBytes = 20;

 protected:
  void ReadEntries(uint64_t offset, XRefEntry* out, size_t n) override;
  uint64_t EntrySize() const override { return kEntryBytes; }
};

}  // namespace scryva
