#pragma once
// The hint tables of a linearized file: where each page's objects lie.

#include <cstdint>

#include "runtime/accounted_memory.h"
#include "runtime/heap_vector.h"
#include "runtime/task_semaphore.h"

namespace scryva {

class EngineContext;
class InputStream;

// The fields of the page offset table's header that the document uses, in file order. The
// content-stream and fractional-position fields are read past, not kept.
struct PageOffsetHeader {
  uint32_t least_objects = 0;
  // Locations here are absolute file offsets: ReadHintTables adds the header offset and,
  // for a location at or behind the primary hint stream, the stream's length (the file
  // states them as if the hint stream were not there).
  int64_t first_page_location = 0;
  uint32_t object_count_bits = 0;
  uint32_t least_page_length = 0;
  uint32_t page_length_bits = 0;
  uint32_t shared_count_bits = 0;
  uint32_t shared_id_bits = 0;
};

struct SharedObjectHeader {
  uint32_t first_object_number = 0;
  int64_t first_location = 0;
  uint32_t first_page_entries = 0;
  uint32_t total_entries = 0;
  uint32_t least_group_length = 0;
  uint32_t group_length_bits = 0;
};

// The outline, named-destination and information-dictionary tables. A table whose location
// or length lies beyond the file is kept but not usable: real writers state such tables for
// parts nothing here reads, and the page tables of the same file are sound.
struct GenericHintTable {
  uint32_t first_object_number = 0;
  int64_t first_location = 0;
  uint32_t object_count = 0;
  uint32_t group_length = 0;
  bool present = false;
  bool usable = false;
};

// The structure table: the generic four and its own shared object references.
struct ExtendedHintTable {
  GenericHintTable generic;
  uint32_t shared_reference_count = 0;
  uint32_t shared_id_bits = 0;
};

// Where the tables lie and how large the file is, as the linearization dictionary and the
// primary hint stream state them. Table offsets count from the start of the hint data; 0
// means absent, except for the shared object table, which every file has.
struct HintStreamInfo {
  int32_t page_count = 0;  // N
  int64_t shared_offset = 0;  // S
  int64_t outline_offset = 0;  // O
  int64_t named_dest_offset = 0;  // E
  int64_t info_offset = 0;  // I
  int64_t structure_offset = 0;  // C
  // Absolute offset of the primary hint stream and its length (H[0] + header, H[1]).
  int64_t hint_offset = 0;
  int64_t hint_length = 0;
  // The offset of the "%PDF" header, added to every location the tables state.
  int64_t header_offset = 0;
  // The length of the whole file: counts and locations beyond it are lies.
  int64_t file_length = 0;
};

// Everything the document keeps of the hint data. The per-page arrays hold one entry per
// page; the identifiers of all pages follow each other in page order. Identifiers stated
// with a width of 0 bits are all 0 and are not stored (IdentifierAt answers them), so no
// array is larger than the data that fills it or the page count allows.
class HintTables {
 public:
  explicit HintTables(EngineContext& ctx);

  PageOffsetHeader page_header;
  SharedObjectHeader shared_header;
  GenericHintTable outline;
  GenericHintTable named_dests;
  ExtendedHintTable structure;
  GenericHintTable info;

  HeapVector<int32_t> objects_per_page;
  HeapVector<int64_t> page_lengths;
  HeapVector<int32_t> shared_refs_per_page;
  HeapVector<uint32_t> shared_ids;
  HeapVector<uint32_t> structure_shared_ids;
  HeapVector<int64_t> group_lengths;

  int32_t PageCount() const { return static_cast<int32_t>(objects_per_page.Size()); }
  // The k-th shared object identifier over all pages (k below the sum of the counts).
  uint32_t IdentifierAt(int64_t k) const;
  // The first identifier of page i: the counts of the pages before it summed.
  int64_t FirstIdentifierOfPage(int32_t page) const;
};

// What a document keeps about its hint tables. The status moves once from 0 (not tried) to
// 1 (loaded) or -1 (unavailable: not linearized, or the hint data is malformed). The lock
// lets one task read the tables while the others wait for them.
struct HintState {
  explicit HintState(EngineContext& ctx) : lock(ctx, 1) {}
  int32_t status = 0;
  AccountedPtr<HintTables> tables;
  TaskSemaphore lock;
  // The file's main cross-reference section (the Prev of the first-page section) is a
  // stream rather than a table: its entries cannot be located by arithmetic.
  bool main_section_is_stream = false;
};

// Widths above this many bits are no hint data any writer makes: refused.
inline constexpr uint32_t kMaxHintBitWidth = 32;
// No page is smaller than a page dictionary in an indirect object ("1 0 obj<</Type/Page>>
// endobj" takes 27 bytes); a count of pages or shared groups beyond file length / 16 is a lie
// and is refused before anything is allocated for it.
inline constexpr int64_t kMinBytesPerPage = 16;

// Reads the page offset table at the start of `data`, then the other tables in the order of
// their offsets. Runtime code 2 for malformed data: a bit width above 32, a page of no
// objects, a page count or a
// shared group count the file size cannot hold, a table offset behind the read position, a
// shared reference count that passes 2^31 - 1, object counts whose sum passes the largest
// object number, a location or length beyond the file, data that ends early.
HintTables ReadHintTables(EngineContext& ctx, InputStream& data, const HintStreamInfo& info);

}  // namespace scryva
