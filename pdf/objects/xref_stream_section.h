#pragma once
// A cross-reference stream: fixed-width binary entries in a stream's decoded data.

#include <cstdint>

#include "pdf/io/decoded_stream.h"
#include "pdf/objects/xref_section.h"
#include "runtime/accounted_memory.h"

namespace scryva {

class DataSourceStream;

class XRefStreamSection final : public XRefSection {
 public:
  // Reads the stream object's header and dictionary from `stream` (at "N G obj"): W, Index
  // (or Size) and Prev. Runtime code 2 when W is not an array of integers in 0..8 whose sum
  // is above 0, when Index or Size is malformed, and for a malformed object.
  XRefStreamSection(PdfDocument& document, uint64_t offset, DataSourceStream& stream);

  size_t MemorySize() const override { return sizeof(*this) + CommonMemorySize(); }

  // A field may hold up to 8 bytes: 64-bit file offsets.
  static constexpr int32_t kMaxFieldWidth = 8;

 protected:
  void ReadEntries(uint64_t offset, uint64_t entry_bytes, XRefEntry* out, size_t n) override;

 private:
  uint8_t widths_[3] = {0, 0, 0};
  uint64_t entry_width_ = 0;
  // The decoded data can only be read forward, and a block later in the data is reached by
  // decoding everything before it. The reader of the last block read is kept, so that the
  // next block on (a walk over all entries, lookups in ascending order) continues from
  // there instead of starting over. A reader in use is taken out, so that tasks that read
  // blocks at the same time never share one.
  AccountedPtr<DecodedStream> parked_reader_;
  // Once a read has met the end of the decoded data: its length. Blocks past it fail at once
  // instead of decoding the whole stream again to find the end (a subsection may claim far
  // more entries than the data holds).
  uint64_t known_data_length_ = UINT64_MAX;
};

}  // namespace scryva
