#include "pdf/objects/xref_section.h"

#include <algorithm>

#include "pdf/io/data_source_stream.h"
#include "pdf/objects/load_tracker.h"
#include "pdf/objects/number_range_index.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/xref_stream_section.h"
#include "pdf/objects/xref_table_section.h"
#include "runtime/engine_error.h"

namespace scryva {

XRefSection::XRefSection(PdfDocument& document, uint64_t offset)
    : document_(document),
      offset_(offset),
      header_offset_(document.HeaderOffset()),
      subsections_(document.Context()),
      more_early_entries_(document.Context()),
      runs_(document.Context()) {}

std::span<const XRefSubsection> XRefSection::Subsections() const {
  if (!subsections_.IsEmpty()) return {subsections_.begin(), subsections_.Size()};
  return {&single_subsection_, has_single_subsection_ ? size_t{1} : size_t{0}};
}

void XRefSection::AddSubsection(int64_t first, int64_t count, uint64_t entries_offset,
                                uint64_t entry_bytes) {
  if (first < 0 || count < 0 || count > INT32_MAX - first) ThrowRuntimeError(Context(), kMalformed);
  const XRefSubsection subsection{static_cast<int32_t>(first), static_cast<int32_t>(count),
                                  entries_offset, entry_bytes};
  const std::span<const XRefSubsection> before = Subsections();
  if (before.empty()) {
    single_subsection_ = subsection;
    has_single_subsection_ = true;
    return;
  }
  const XRefSubsection& last = before.back();
  if (subsection.first < int64_t{last.first} + last.count) ascending_ = false;
  if (subsections_.IsEmpty()) subsections_.PushBack(single_subsection_);
  subsections_.PushBack(subsection);
}

namespace {

// A stated offset as an absolute one: kInvalidPrev when it lies before the start of the file
// (the walk that reaches it fails).
uint64_t AbsoluteOffset(int32_t stated, int64_t header_offset) {
  const int64_t absolute = int64_t{stated} + header_offset;
  return absolute < 0 ? XRefSection::kInvalidPrev : static_cast<uint64_t>(absolute);
}

// The trailer's entry as an absolute offset: 0 when absent, runtime code 2 for a
// non-integer.
uint64_t OffsetEntry(const PdfObject& dictionary, std::string_view key, int64_t header_offset) {
  const PdfObject value = dictionary.Get(key);
  if (value.IsNull()) return 0;
  if (value.Type() != kValueInteger) ThrowRuntimeError(dictionary.Context(), kMalformed);
  return AbsoluteOffset(value.Value().payload.integer, header_offset);
}

}  // namespace

void XRefSection::TakeTrailer(CountedHandle<LoadedObject> trailer) {
  trailer_ = std::move(trailer);
  prev_ = OffsetEntry(PdfObject::FromLoaded(Context(), trailer_, &document_), "Prev",
                      header_offset_);
}

void XRefSection::ReadHiddenStream() {
  hidden_stream_ = OffsetEntry(PdfObject::FromLoaded(Context(), trailer_, &document_), "XRefStm",
                               header_offset_);
}

void XRefSection::ReadTrailerOffsets(const CountedHandle<LoadedObject>& trailer) {
  const PdfObject dictionary = PdfObject::FromLoaded(Context(), trailer, &document_);
  prev_ = OffsetEntry(dictionary, "Prev", header_offset_);
  hidden_stream_ = OffsetEntry(dictionary, "XRefStm", header_offset_);
}

void XRefSection::SetTrailerOffsets(bool has_prev, int32_t prev, bool has_hidden_stream,
                                    int32_t hidden_stream) {
  prev_ = has_prev ? AbsoluteOffset(prev, header_offset_) : 0;
  hidden_stream_ = has_hidden_stream ? AbsoluteOffset(hidden_stream, header_offset_) : 0;
}

size_t XRefSection::CommonMemorySize() const {
  return subsections_.Capacity() * sizeof(XRefSubsection) + runs_.Capacity() * sizeof(NumberRun) +
         more_early_entries_.Capacity() * sizeof(XRefEntry) +
         (trailer_ ? trailer_->MemorySize() : 0) + (blocks_ ? sizeof(*blocks_) : 0);
}

void XRefSection::KeepEarlyEntries(const XRefEntry* entries, size_t n) {
  if (n == 0) return;
  first_early_entry_ = entries[0];
  more_early_entries_.Reserve(n - 1);
  for (size_t i = 1; i < n; ++i) more_early_entries_.PushBack(entries[i]);
  keeps_early_entries_ = true;
}

void XRefSection::IndexSubsections() {
  // A section of a few subsections gives back the room that growth left (eleven at a time),
  // which would be most of what it holds.
  if (subsections_.Capacity() > subsections_.Size()) {
    HeapVector<XRefSubsection> exact(subsections_);
    subsections_ = std::move(exact);
  }
  if (ascending_) return;
  NumberRangeIndex index(Context());
  const std::span<const XRefSubsection> subsections = Subsections();
  for (size_t i = 0; i < subsections.size(); ++i) {
    const XRefSubsection& subsection = subsections[i];
    index.Claim(subsection.first, int64_t{subsection.first} + subsection.count,
                static_cast<uint32_t>(i));
  }
  runs_.Reserve(index.PieceCount());
  index.ForEachPiece([&](int64_t first, int64_t end, uint32_t owner) {
    runs_.PushBack(NumberRun{static_cast<int32_t>(first), static_cast<int32_t>(end), owner});
  });
}

const XRefSubsection* XRefSection::FindSubsection(int32_t number) const {
  const std::span<const XRefSubsection> subsections = Subsections();
  const XRefSubsection* begin = subsections.data();
  const XRefSubsection* end = begin + subsections.size();
  if (ascending_) {
    // The last subsection whose first is at most `number`.
    const XRefSubsection* low = begin;
    const XRefSubsection* high = end;
    while (low < high) {
      const XRefSubsection* middle = low + (high - low) / 2;
      ++probes_;
      if (middle->first <= number) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low == begin) return nullptr;
    const XRefSubsection* candidate = low - 1;
    return int64_t{number} < int64_t{candidate->first} + candidate->count ? candidate : nullptr;
  }
  // The last run whose first is at most `number`.
  const NumberRun* run = std::upper_bound(
      runs_.begin(), runs_.end(), number, [this](int32_t wanted, const NumberRun& r) {
        ++probes_;
        return wanted < r.first;
      });
  if (run == runs_.begin()) return nullptr;
  --run;
  return number < run->end ? begin + run->subsection : nullptr;
}

XRefEntry XRefSection::GetEntry(int32_t number) {
  const XRefSubsection* subsection = FindSubsection(number);
  if (subsection == nullptr) return XRefEntry{};
  const auto index = static_cast<uint64_t>(int64_t{number} - subsection->first);
  const XRefEntry entry =
      keeps_early_entries_ ? EarlyEntry(subsection, index) : BlockEntry(subsection, index);
  if (entry.kind == XRefEntryKind::kUnreadable) ThrowRuntimeError(Context(), kMalformed);
  return entry;
}

XRefEntry XRefSection::EarlyEntry(const XRefSubsection* subsection, uint64_t index) const {
  // At most kEarlyEntries entries in all, so at most as many subsections before this one.
  uint64_t before = 0;
  for (const XRefSubsection* s = Subsections().data(); s != subsection; ++s) {
    before += static_cast<uint32_t>(s->count);
  }
  const auto at = static_cast<size_t>(before + index);
  return at == 0 ? first_early_entry_ : more_early_entries_[at - 1];
}

XRefEntry XRefSection::BlockEntry(const XRefSubsection* subsection, uint64_t index) {
  const uint64_t block_start = index & ~uint64_t{kBlockEntries - 1};
  const uint64_t remaining = static_cast<uint64_t>(subsection->count) - block_start;
  const size_t n = remaining < kBlockEntries ? static_cast<size_t>(remaining) : kBlockEntries;
  // At most 2^31 entries of at most 24 bytes each: the product fits easily in 64 bits.
  const uint64_t block_offset = subsection->entries_offset + subsection->entry_bytes * block_start;
  EngineContext& ctx = Context();
  if (!blocks_) blocks_ = MakeAccounted<CacheMap<int64_t, XRefEntryBlock>>(ctx, ctx);
  CountedHandle<XRefEntryBlock> block =
      blocks_->FindOrLoad(static_cast<int64_t>(block_offset), [&] {
        // Reading a stream section's entries opens its stream, whose Length may be an
        // object listed in this very block.
        LoadTracker::Mark mark(document_.Loads(), LoadKind::kEntryBlock, offset_, block_offset);
        ++block_loads_;
        CountedHandle<XRefEntryBlock> fresh = MakeCounted<XRefEntryBlock>(ctx, ctx, n);
        ReadEntries(block_offset, subsection->entry_bytes, fresh->Data(), n);
        return CacheLoad<XRefEntryBlock>{fresh, fresh ? fresh->MemorySize() : 0};
      });
  const size_t slot = static_cast<size_t>(index - block_start);
  if (slot >= block->Count()) ThrowRuntimeError(ctx, kMalformed);
  return (*block)[slot];
}

CountedHandle<XRefSection> LoadXRefSection(PdfDocument& document, uint64_t offset) {
  EngineContext& ctx = document.Context();
  if (offset >= document.Source()->Length()) ThrowRuntimeError(ctx, kMalformed);
  LoadTracker::Mark mark(document.Loads(), LoadKind::kSection, offset);
  DataSourceStream stream(document.Source(), offset);
  stream.SkipWhitespaceAndComments();
  stream.EnsureData(true);
  CountedHandle<XRefSection> section;
  if (stream.CurrentByte() == 'x') {
    section = MakeCounted<XRefTableSection>(ctx, document, offset, stream);
  } else {
    section = MakeCounted<XRefStreamSection>(ctx, document, offset, stream);
  }
  section->IndexSubsections();
  return section;
}

}  // namespace scryva
