#include "pdf/filters/jbig2/jbig2_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/halftone_region.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/pattern_dictionary.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "pdf/filters/jbig2/standard_huffman_tables.h"
#include "pdf/filters/jbig2/symbol_dictionary.h"
#include "pdf/filters/jbig2/tables_segment.h"
#include "pdf/filters/jbig2/text_region.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

constexpr uint64_t kMadeUpPassesPerPage = 2;

}  // namespace

Jbig2Decoder::Jbig2Decoder(EngineContext& ctx, std::span<const uint8_t> globals,
                           std::span<const uint8_t> page_data)
    : Jbig2Decoder(ctx, globals, page_data, Jbig2Limits::ForEngine(ctx)) {}

Jbig2Decoder::Jbig2Decoder(EngineContext& ctx, std::span<const uint8_t> globals,
                           std::span<const uint8_t> page_data, const Jbig2Limits& limits)
    : ctx_(ctx), heap_(ctx, limits), globals_data_(globals), page_data_(page_data) {}

Jbig2Decoder::~Jbig2Decoder() {
  for (uint32_t i = 0; i < page_count_; ++i) {
    pages_[i].bitmap.Reset();
    heap_.Free(pages_[i].segments);
  }
  heap_.Free(pages_);
  for (SegmentList* list : {&page_segments_, &globals_}) {
    for (uint32_t i = 0; i < list->count; ++i) list->items[i]->Destroy(heap_);
    heap_.Free(list->items);
  }
  heap_.Delete(standard_tables_);
  // The heap frees whatever else is left when it goes.
}

const Jbig2HuffmanTable& Jbig2Decoder::StandardTable(int number) {
  if (standard_tables_ == nullptr) standard_tables_ = heap_.New<Jbig2StandardTables>(heap_);
  return standard_tables_->Get(number);
}

void Jbig2Decoder::DecodePage() {
  const std::optional<ErrorRecord> error = TryRun(ctx_, [&] { DecodeAll(); });
  Jbig2Bitmap* first = FirstPage();
  if (error) {
    if (std::string_view(error->domain) != kJbig2StatusDomain) ThrowError(ctx_, *error);
    // What was decoded before the failure is shown, as other decoders show it, rather than
    // the whole image lost.
    if (first == nullptr) ThrowRuntimeError(ctx_, kOutOfRange);
    failed_status_ = error->code;
  }
  if (first == nullptr) ThrowRuntimeError(ctx_, kOutOfRange);
  // PDF image samples have 1 for white.
  first->Invert();
  page_ = first;
}

void Jbig2Decoder::DecodeAll() {
  ParseSegmentHeaders();
  DecodeSegments();
  // Without a page information segment there is no page to show.
  if (FirstPage() == nullptr) Jbig2Fail(ctx_, kJbig2BadPage);
}

Jbig2Bitmap* Jbig2Decoder::FirstPage() const {
  for (uint32_t i = 0; i < page_count_; ++i) {
    if (pages_[i].bitmap) return pages_[i].bitmap.Get();
  }
  return nullptr;
}

// ---- parsing ----

void Jbig2Decoder::Append(SegmentList& list, Jbig2Segment* segment) {
  if (list.count == list.capacity) {
    const uint64_t capacity = uint64_t{list.capacity} * 2 + 16;
    if (capacity > UINT32_MAX) Jbig2Fail(ctx_, kJbig2TooLarge);
    auto* items =
        static_cast<Jbig2Segment**>(heap_.AllocateArray(capacity, sizeof(Jbig2Segment*)));
    if (list.count > 0) std::memcpy(items, list.items, list.count * sizeof(Jbig2Segment*));
    heap_.Free(list.items);
    list.items = items;
    list.capacity = static_cast<uint32_t>(capacity);
  }
  segment->index = list.count;
  list.items[list.count++] = segment;
}

void Jbig2Decoder::SkipFileHeader(Jbig2Cursor& cursor) {
  // Embedded streams have no file header, but some writers keep the one of a JBIG2 file. Its
  // identification string cannot start a segment (it would be one of type 13, which does not
  // exist), so it is recognised safely. Only the sequential organisation has its segments
  // as embedded streams do; the random-access one is refused.
  constexpr uint8_t kId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
  const std::span<const uint8_t> rest = cursor.Rest();
  if (rest.size() < sizeof(kId) || !std::equal(kId, kId + sizeof(kId), rest.begin())) return;
  cursor.Skip(sizeof(kId));
  const uint8_t flags = cursor.ReadByte();
  if ((flags & 1) == 0) Jbig2Fail(ctx_, kJbig2Malformed);
  // Without the unknown-page-count flag, the number of pages follows.
  if ((flags & 2) == 0) cursor.Skip(4);
}

void Jbig2Decoder::ParseList(std::span<const uint8_t> data, SegmentList& list, bool global) {
  Jbig2Cursor cursor(ctx_, data);
  SkipFileHeader(cursor);
  while (!cursor.AtEnd()) {
    Jbig2Segment* segment = Jbig2ParseSegmentHeader(heap_, cursor);
    segment->global = global;
    Append(list, segment);
    uint32_t length = segment->data_length;
    if (length == 0xFFFFFFFF) {
      if (segment->type != kJbig2ImmediateGenericRegion) Jbig2Fail(ctx_, kJbig2UnknownLength);
      length = Jbig2ScanImmediateLength(heap_, *segment, cursor.Rest());
      segment->data_length = length;
    }
    segment->data = cursor.Take(length);
  }
}

void Jbig2Decoder::ParseSegmentHeaders() {
  ParseList(page_data_, page_segments_, false);
  if (!globals_parsed_) {
    ParseList(globals_data_, globals_, true);
    globals_parsed_ = true;
  }
  MakePageRecords();
  ResolveReferences();
  LinkReferences();
}

void Jbig2Decoder::MakePageRecords() {
  uint32_t count = 0;
  for (uint32_t i = 0; i < page_segments_.count; ++i) {
    if (page_segments_.items[i]->type == kJbig2PageInformation) ++count;
  }
  if (count == 0) return;
  pages_ = static_cast<Jbig2PageRecord*>(heap_.AllocateArray(count, sizeof(Jbig2PageRecord)));
  for (uint32_t i = 0; i < count; ++i) ::new (&pages_[i]) Jbig2PageRecord();
  // Counted only once the records exist: the destructor walks them.
  page_count_ = count;
}

Jbig2Decoder::NumberEntry* Jbig2Decoder::SortedNumbers(const SegmentList& list) {
  auto* sorted = static_cast<NumberEntry*>(heap_.AllocateArray(list.count, sizeof(NumberEntry)));
  for (uint32_t i = 0; i < list.count; ++i) sorted[i] = {list.items[i]->number, i};
  std::sort(sorted, sorted + list.count, [](const NumberEntry& a, const NumberEntry& b) {
    return a.number != b.number ? a.number < b.number : a.index < b.index;
  });
  return sorted;
}

Jbig2Segment* Jbig2Decoder::Find(const SegmentList& list, const NumberEntry* sorted,
                                 uint32_t number, uint32_t before) const {
  // The last segment with this number that comes before `before` in the list.
  const NumberEntry* end = sorted + list.count;
  const NumberEntry* it = std::lower_bound(
      sorted, end, NumberEntry{number, before}, [](const NumberEntry& a, const NumberEntry& b) {
        return a.number != b.number ? a.number < b.number : a.index < b.index;
      });
  if (it == sorted) return nullptr;
  --it;
  return it->number == number ? list.items[it->index] : nullptr;
}

void Jbig2Decoder::ResolveReferences() {
  NumberEntry* global_numbers = SortedNumbers(globals_);
  const Jbig2HeapBlock release_global_numbers(heap_, global_numbers);
  NumberEntry* page_numbers = SortedNumbers(page_segments_);
  const Jbig2HeapBlock release_page_numbers(heap_, page_numbers);

  for (uint32_t i = 0; i < globals_.count; ++i) {
    Jbig2Segment& segment = *globals_.items[i];
    if (segment.page_association != 0) Jbig2Fail(ctx_, kJbig2BadPage);
    for (uint32_t r = 0; r < segment.referred_count; ++r) {
      Jbig2Segment* found = Find(globals_, global_numbers, segment.referred_numbers[r], i);
      if (found == nullptr) Jbig2Fail(ctx_, kJbig2BadReference);
      segment.referred[r] = found;
    }
  }

  // Segments per page, then the page lists in stream order.
  for (uint32_t i = 0; i < page_segments_.count; ++i) {
    Jbig2Segment& segment = *page_segments_.items[i];
    for (uint32_t r = 0; r < segment.referred_count; ++r) {
      const uint32_t number = segment.referred_numbers[r];
      Jbig2Segment* found = Find(globals_, global_numbers, number, globals_.count);
      if (found == nullptr) found = Find(page_segments_, page_numbers, number, i);
      if (found == nullptr) Jbig2Fail(ctx_, kJbig2BadReference);
      segment.referred[r] = found;
    }
    // An end-of-file segment belongs to no page; it is accepted and ignored.
    if (segment.type == kJbig2EndOfFile && segment.page_association == 0) continue;
    if (segment.page_association == 0 || segment.page_association > page_count_) {
      Jbig2Fail(ctx_, kJbig2BadPage);
    }
    ++pages_[segment.page_association - 1].capacity;
  }
  for (uint32_t p = 0; p < page_count_; ++p) {
    pages_[p].segments = static_cast<Jbig2Segment**>(
        heap_.AllocateArray(pages_[p].capacity, sizeof(Jbig2Segment*)));
  }
  for (uint32_t i = 0; i < page_segments_.count; ++i) {
    Jbig2Segment* segment = page_segments_.items[i];
    if (segment->page_association == 0) continue;
    Jbig2PageRecord& page = pages_[segment->page_association - 1];
    page.segments[page.count++] = segment;
  }
}

void Jbig2Decoder::LinkReferences() {
  // Which segments some region (or extension) leads to, through any chain of references.
  // Each segment is visited once however many paths reach it, so shared references cost no
  // more than the references themselves.
  const uint64_t total = uint64_t{globals_.count} + page_segments_.count;
  auto* stack = static_cast<Jbig2Segment**>(heap_.AllocateArray(total + 1, sizeof(Jbig2Segment*)));
  const Jbig2HeapBlock release_stack(heap_, stack);
  for (const SegmentList* list : {&globals_, &page_segments_}) {
    for (uint32_t i = 0; i < list->count; ++i) {
      Jbig2Segment& root = *list->items[i];
      // Every segment of the page data is decoded, so what it refers to must be too: a
      // dictionary of the page may go on from a global one that no region uses directly.
      const bool region = Jbig2IsRegionSegment(root.type);
      if (!region && root.type != kJbig2Extension && list == &globals_) continue;
      size_t depth = 0;
      for (uint32_t r = 0; r < root.referred_count; ++r) {
        Jbig2Segment* target = root.referred[r];
        // Only regions use up what they refer to (see DecodeSegment).
        if (region) ++target->pending_users;
        if (!target->reached) {
          target->reached = true;
          stack[depth++] = target;
        }
      }
      while (depth > 0) {
        Jbig2Segment& segment = *stack[--depth];
        for (uint32_t r = 0; r < segment.referred_count; ++r) {
          Jbig2Segment* target = segment.referred[r];
          if (!target->reached) {
            target->reached = true;
            stack[depth++] = target;
          }
        }
      }
    }
  }
}

// ---- decoding ----

void Jbig2Decoder::DecodeSegments() {
  for (uint32_t i = 0; i < globals_.count; ++i) {
    Jbig2Segment& segment = *globals_.items[i];
    // A global segment no region leads to is never decoded.
    if (!segment.reached || segment.decoded) continue;
    DecodeSegment(segment, nullptr);
    segment.decoded = true;
  }
  for (uint32_t p = 0; p < page_count_; ++p) DecodePageSegments(pages_[p]);
}

void Jbig2Decoder::DecodePageSegments(Jbig2PageRecord& page) {
  for (uint32_t i = 0; i < page.count && page.info == nullptr; ++i) {
    if (page.segments[i]->type == kJbig2PageInformation) page.info = page.segments[i];
  }
  if (page.info == nullptr) Jbig2Fail(ctx_, kJbig2BadPage);
  Jbig2ReadPageInfo(heap_, *page.info);
  page.info->decoded = true;

  const Jbig2PageInfo& info = page.info->page_info;
  int64_t height = static_cast<int32_t>(info.height);
  if (info.height == 0xFFFFFFFF) {
    // A striped page of unknown height ends with its last stripe.
    const Jbig2Segment* last_stripe = nullptr;
    for (uint32_t i = 0; i < page.count; ++i) {
      if (page.segments[i]->type == kJbig2EndOfStripe) last_stripe = page.segments[i];
    }
    if (last_stripe == nullptr) Jbig2Fail(ctx_, kJbig2BadPage);
    Jbig2Cursor cursor(ctx_, last_stripe->data);
    height = int64_t{cursor.ReadU32()} + 1;
  }
  page.bitmap = Jbig2AllocBitmap(heap_, static_cast<int32_t>(info.width), height,
                                 info.DefaultPixel());
  // Regions may decode this page's area this many times over from bytes made up past their
  // data: a region and a refinement of it, each written without its trailing bytes.
  heap_.MadeUpAllowance().Add(kMadeUpPassesPerPage * uint64_t{page.bitmap->Width()} *
                              page.bitmap->Height());

  for (uint32_t i = 0; i < page.count; ++i) {
    Jbig2Segment& segment = *page.segments[i];
    if (&segment == page.info) continue;
    DecodeSegment(segment, &page);
    segment.decoded = true;
  }
}

void Jbig2Decoder::DecodeSegment(Jbig2Segment& segment, Jbig2PageRecord* page) {
  switch (segment.type) {
    case kJbig2IntermediateGenericRegion:
    case kJbig2ImmediateGenericRegion:
    case kJbig2ImmediateLosslessGenericRegion:
      Jbig2DecodeGenericRegion(*this, segment, page);
      break;
    case kJbig2IntermediateRefinementRegion:
    case kJbig2ImmediateRefinementRegion:
    case kJbig2ImmediateLosslessRefinementRegion:
      Jbig2DecodeRefinementRegion(*this, segment, page);
      break;
    case kJbig2PageInformation:
      Jbig2ReadPageInfo(heap_, segment);
      break;
    case kJbig2EndOfStripe: {
      Jbig2Cursor cursor(ctx_, segment.data);
      segment.end_row = cursor.ReadU32();
      break;
    }
    case kJbig2SymbolDictionary:
      Jbig2DecodeSymbolDict(*this, segment);
      break;
    case kJbig2IntermediateTextRegion:
    case kJbig2ImmediateTextRegion:
    case kJbig2ImmediateLosslessTextRegion:
      Jbig2DecodeTextRegion(*this, segment, page);
      break;
    case kJbig2PatternDictionary:
      Jbig2DecodePatternDict(*this, segment);
      break;
    case kJbig2IntermediateHalftoneRegion:
    case kJbig2ImmediateHalftoneRegion:
    case kJbig2ImmediateLosslessHalftoneRegion:
      Jbig2DecodeHalftoneRegion(*this, segment, page);
      break;
    case kJbig2Tables:
      Jbig2DecodeTablesSegment(*this, segment);
      break;
    default:  // end of page, end of file, profiles, extensions
      break;
  }
  // A region's reference is done with once the last region that refers to it is decoded.
  if (Jbig2IsRegionSegment(segment.type)) {
    for (uint32_t r = 0; r < segment.referred_count; ++r) {
      Jbig2Segment* target = segment.referred[r];
      if (target->pending_users > 0 && --target->pending_users == 0) target->bitmap.Reset();
    }
  }
}

}  // namespace scryva
