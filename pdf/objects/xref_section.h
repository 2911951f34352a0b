#pragma once
// One cross-reference section of a file: a classic table or a cross-reference stream.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/objects/loaded_object.h"
#include "pdf/objects/xref_entry.h"
#include "runtime/accounted_memory.h"
#include "runtime/cache_map.h"
#include "runtime/counted_handle.h"
#include "runtime/heap_vector.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class PdfDocument;

// A run of consecutive object numbers and where its entries lie: a file offset for a table,
// an offset into the decoded stream data for a stream; and the bytes from one entry to the
// next (a stream's entry width; a table's line length, which its first line shows).
struct XRefSubsection {
  int32_t first = 0;
  int32_t count = 0;
  uint64_t entries_offset = 0;
  uint64_t entry_bytes = 0;
};

// Up to kBlockEntries consecutive entries of one subsection, read together and cached.
class XRefEntryBlock final : public CountedObject {
 public:
  XRefEntryBlock(EngineContext& ctx, size_t n) : entries_(ctx, n) {}
  size_t Count() const { return entries_.Size(); }
  XRefEntry* Data() { return entries_.Data(); }
  const XRefEntry& operator[](size_t i) const { return entries_[i]; }
  size_t MemorySize() const { return sizeof(*this) + entries_.CapacityBytes(); }

 private:
  TypedBuffer<XRefEntry> entries_;
};

// A section parses only its header when it loads: its subsections, its trailer (for a
// stream, the stream's dictionary) and Prev. Entries are read a block at a time when a
// lookup first needs them, and the blocks are cached in the section, where memory purging
// may drop them; a dropped block is read again when needed.
class XRefSection : public CountedObject {
 public:
  static constexpr size_t kBlockEntries = 128;

  ~XRefSection() override = default;

  // The entry of `number`: kind 0 when no subsection holds it. Runtime code 2 when the
  // entries cannot be read.
  XRefEntry GetEntry(int32_t number);

  // The trailer dictionary, or the dictionary of a cross-reference stream. Null for a table
  // that is not the section lookups start from: only that one's trailer is ever read again.
  const CountedHandle<LoadedObject>& Trailer() const { return trailer_; }
  // The absolute offset of the previous section; 0 when there is none. kInvalidPrev when
  // the stated Prev lies before the start of the file.
  uint64_t Prev() const { return prev_; }
  // The absolute offset of the cross-reference stream that a table of a hybrid file names
  // with XRefStm (it lists the objects kept in object streams, which the table leaves out);
  // 0 when there is none. Looked in after the table, before Prev.
  uint64_t HiddenStream() const { return hidden_stream_; }
  uint64_t Offset() const { return offset_; }
  std::span<const XRefSubsection> Subsections() const;
  // Heap bytes held, for the section cache (the cached entry blocks are charged apart).
  virtual size_t MemorySize() const = 0;
  // Makes lookups in subsections that are not in ascending order (or overlap) as quick as
  // in ascending ones; the loader calls it once every subsection is in.
  void IndexSubsections();
  // Subsections and runs compared by lookups so far (a measure of the work done, for tests).
  uint64_t SubsectionProbes() const { return probes_; }

  static constexpr uint64_t kInvalidPrev = UINT64_MAX;
  // A section that lists at most this many entries reads them as it loads.
  static constexpr size_t kEarlyEntries = 8;
  // Entry blocks read into the block cache so far (a measure of the work done, for tests).
  uint64_t BlockLoads() const { return block_loads_; }
  // Calls visit(number, entry) for every entry the section read as it loaded, in file order
  // (a number listed twice: both, the one that answers first); false, calling nothing, for a
  // section that reads its entries as lookups need them.
  template <class Visit>
  bool VisitEarlyEntries(Visit&& visit) const {
    if (!keeps_early_entries_) return false;
    size_t at = 0;
    for (const XRefSubsection& subsection : Subsections()) {
      for (int32_t i = 0; i < subsection.count; ++i, ++at) {
        visit(subsection.first + i, at == 0 ? first_early_entry_ : more_early_entries_[at - 1]);
      }
    }
    return true;
  }

 protected:
  XRefSection(PdfDocument& document, uint64_t offset);

  // Fills `out` with the n entries that start at `offset` (where depends on the form), one
  // every `entry_bytes` bytes.
  virtual void ReadEntries(uint64_t offset, uint64_t entry_bytes, XRefEntry* out, size_t n) = 0;

  // Appends a subsection; runtime code 2 for a negative first or count, or for numbers
  // that would pass the 32-bit range.
  void AddSubsection(int64_t first, int64_t count, uint64_t entries_offset, uint64_t entry_bytes);
  // Takes the trailer and reads its Prev (an integer when present, runtime code 2 otherwise).
  void TakeTrailer(CountedHandle<LoadedObject> trailer);
  // Reads the trailer's XRefStm (an integer when present, runtime code 2 otherwise).
  void ReadHiddenStream();
  // Reads Prev and XRefStm, as the two above, from a trailer that is not kept: the value on
  // top of `trailer`'s parse stack.
  void ReadTrailerOffsets(const CountedHandle<LoadedObject>& trailer);
  // Sets Prev and XRefStm from the integers a trailer states (0 for an absent entry).
  void SetTrailerOffsets(bool has_prev, int32_t prev, bool has_hidden_stream,
                         int32_t hidden_stream);
  // Keeps the `n` entries of a section that lists at most kEarlyEntries in all, in file
  // order, as its loader read them: an incremental update of a few objects, whose entries
  // would otherwise cost a cached block of their own on their first lookup (in a chain of
  // thousands of updates, about as much again as loading the section).
  void KeepEarlyEntries(const XRefEntry* entries, size_t n);
  size_t CommonMemorySize() const;

  PdfDocument& Document() const { return document_; }
  EngineContext& Context() const { return subsections_.Context(); }
  int64_t HeaderOffset() const { return header_offset_; }

 private:
  // The subsection that holds `number`; the first in file order when several do.
  const XRefSubsection* FindSubsection(int32_t number) const;
  // The entry of `number`, at `index` in `subsection`, from the entries read as the section
  // loaded or from the block cache.
  XRefEntry EarlyEntry(const XRefSubsection* subsection, uint64_t index) const;
  XRefEntry BlockEntry(const XRefSubsection* subsection, uint64_t index);

  PdfDocument& document_;
  uint64_t offset_;
  uint64_t prev_ = 0;
  uint64_t hidden_stream_ = 0;
  int32_t header_offset_;
  // (The flags sit together: a chain of thousands of updates holds a section for each.)
  // The subsections in file order: the only one in the section itself (most sections of a
  // long chain of updates hold one, which then costs no heap block), all of them in
  // `subsections_` once there are two.
  bool has_single_subsection_ = false;
  // While the subsections come in ascending order without overlaps (as nearly every file
  // writes them), a lookup searches them by halving; otherwise it searches `runs_`, built
  // once, by halving (walking them in order for each lookup made a section of many
  // subsections in descending order cost time quadratic in their number).
  bool ascending_ = true;
  // Every entry of the section in file order, when its loader read them: the first in the
  // section itself (an update of one object then needs no heap block for it), the others in
  // `more_early_entries_`.
  bool keeps_early_entries_ = false;
  XRefSubsection single_subsection_{};
  HeapVector<XRefSubsection> subsections_;
  XRefEntry first_early_entry_{};
  HeapVector<XRefEntry> more_early_entries_;
  // A run of numbers that one subsection answers for (the first in file order that lists
  // them), for the subsections of a section that are not in ascending order.
  struct NumberRun {
    int32_t first;
    int32_t end;
    uint32_t subsection;
  };
  HeapVector<NumberRun> runs_;
  mutable uint64_t probes_ = 0;
  CountedHandle<LoadedObject> trailer_;
  // Made on the first block read: a section that keeps its few entries (most sections of a
  // long chain of updates) never needs one, and an empty map still costs its registration
  // with the cache registry.
  AccountedPtr<CacheMap<int64_t, XRefEntryBlock>> blocks_;
  uint64_t block_loads_ = 0;
};

// Reads the section at `offset` (absolute): a table when its first byte after white space
// and comments is 'x', a cross-reference stream otherwise. Runtime code 2 when the offset
// lies outside the file or the section is malformed.
CountedHandle<XRefSection> LoadXRefSection(PdfDocument& document, uint64_t offset);

}  // namespace scryva
