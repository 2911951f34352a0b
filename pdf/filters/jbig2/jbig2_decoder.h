#pragma once
// The JBIG2 decoder of embedded streams: the segments of a JBIG2Globals stream and of the
// page data, parsed, linked by their references and decoded into the page bitmap.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_page.h"
#include "pdf/filters/jbig2/jbig2_segment.h"

namespace scryva {

class EngineContext;
class Jbig2Cursor;
class Jbig2HuffmanTable;
class Jbig2StandardTables;

class Jbig2Decoder {
 public:
  // Decodes nothing yet; the byte ranges must outlive the decoder. Without limits, those of
  // the engine's memory (Jbig2Limits::ForEngine).
  Jbig2Decoder(EngineContext& ctx, std::span<const uint8_t> globals,
               std::span<const uint8_t> page_data);
  Jbig2Decoder(EngineContext& ctx, std::span<const uint8_t> globals,
               std::span<const uint8_t> page_data, const Jbig2Limits& limits);
  Jbig2Decoder(const Jbig2Decoder&) = delete;
  Jbig2Decoder& operator=(const Jbig2Decoder&) = delete;
  ~Jbig2Decoder();

  // The whole decode as the filter needs it. Afterwards Page() is the first page, 1 = white,
  // its rows packed one after the other. A decode that fails once the page exists keeps the
  // page as far as it got (the regions and rows decoded before the failure, the rest as the
  // page was filled) and tells it in FailedStatus(); one that fails before is runtime code 1
  // (memory shortage stays code 0).
  void DecodePage();
  const Jbig2Bitmap& Page() const { return *page_; }
  // The status that ended a decode that kept its page part-way, else kJbig2Ok (0).
  int32_t FailedStatus() const { return failed_status_; }

  // Parses and decodes every segment, leaving the page bitmaps as decoded (1 = black).
  // Failures are errors of kJbig2StatusDomain with the status as their code.
  void DecodeAll();
  // The page bitmap of the first page record that has one, or null.
  const Jbig2Bitmap* FirstPageBitmap() const { return FirstPage(); }

  Jbig2Heap& Heap() { return heap_; }
  // What the decoders counted so far (also after a failed decode).
  const Jbig2DecodeCounters& Counters() { return heap_.Counters(); }
  // Standard Huffman table B.`number` (1 to 15), built on first use.
  const Jbig2HuffmanTable& StandardTable(int number);
  size_t GlobalCount() const { return globals_.count; }
  size_t PageSegmentCount() const { return page_segments_.count; }
  const Jbig2Segment& GlobalSegment(size_t i) const { return *globals_.items[i]; }
  const Jbig2Segment& PageSegment(size_t i) const { return *page_segments_.items[i]; }

 private:
  struct SegmentList {
    Jbig2Segment** items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
  };
  // A segment number with the segment's place in its list, sorted for lookups.
  struct NumberEntry {
    uint32_t number;
    uint32_t index;
  };

  Jbig2Bitmap* FirstPage() const;
  void Append(SegmentList& list, Jbig2Segment* segment);
  void ParseSegmentHeaders();
  void ParseList(std::span<const uint8_t> data, SegmentList& list, bool global);
  void SkipFileHeader(Jbig2Cursor& cursor);
  NumberEntry* SortedNumbers(const SegmentList& list);
  Jbig2Segment* Find(const SegmentList& list, const NumberEntry* sorted, uint32_t number,
                     uint32_t before) const;
  void MakePageRecords();
  void ResolveReferences();
  void LinkReferences();
  void DecodeSegments();
  void DecodePageSegments(Jbig2PageRecord& page);
  void DecodeSegment(Jbig2Segment& segment, Jbig2PageRecord* page);

  EngineContext& ctx_;
  Jbig2Heap heap_;
  std::span<const uint8_t> globals_data_;
  std::span<const uint8_t> page_data_;
  bool globals_parsed_ = false;
  SegmentList globals_;
  SegmentList page_segments_;
  Jbig2PageRecord* pages_ = nullptr;
  uint32_t page_count_ = 0;
  const Jbig2Bitmap* page_ = nullptr;
  int32_t failed_status_ = 0;
  Jbig2StandardTables* standard_tables_ = nullptr;
};

}  // namespace scryva
