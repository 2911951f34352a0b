#pragma once
// The character queue of a search and the sliding matcher over it.
//
// The captured characters of one page (and, while a match may run across a page break, of the
// pages after it) are queued with their positions, interleaved with markers, and compared with
// the pattern from the front: every match is reported, overlapping ones too, and the front is
// dropped once no match can start there. Item kinds are bit sets:
//   bit 0: the item may be skipped inside a match (a hyphen held at a line end, any marker);
//   bit 1: a word boundary (a whole word starts after one and must be followed by one);
//   bit 2: the end of a page, where the front stops.
// The queue is on an arena and recycles its nodes, so it stays as long as the pattern plus
// what one comparison looks at.

#include <cstddef>
#include <cstdint>

#include "document/search/search_match_sink.h"
#include "document/search/search_pattern.h"
#include "document/text/text_position.h"
#include "runtime/item_queue.h"

namespace scryva {

class EngineContext;

inline constexpr uint8_t kSearchItemSkippable = 1;
inline constexpr uint8_t kSearchItemBoundary = 2;
inline constexpr uint8_t kSearchItemStop = 4;

// A TextPosition fits in an item's payload.
ItemQueue::Payload PackTextPosition(const TextPosition& position);
TextPosition UnpackTextPosition(const ItemQueue::Payload& payload);

class SearchQueue {
 public:
  enum State : uint8_t {
    kSearching = 0,
    // The page has ended, perhaps with a match begun that the next page may complete.
    kFlushing = 1,
    // The match carried over a page break was resolved: the current page can stop.
    kSettled = 2,
  };

  // Starts with a boundary marker: a page's first word is a whole word.
  SearchQueue(EngineContext& ctx, Arena& arena, const SearchPattern& pattern,
              SearchMatchSink& sink);
  SearchQueue(const SearchQueue&) = delete;
  SearchQueue& operator=(const SearchQueue&) = delete;

  // A word boundary, unless the last item is one already.
  void PushBoundary();
  // Queues a character and matches when the queue is long enough. True when the current page
  // can stop (a carried match was resolved).
  bool QueueChar(uint32_t c, const TextPosition& at, bool skippable);
  // The page has ended: a boundary (a word ending a page is a whole word) and the page-end
  // marker are queued and the queue matched. True when no partial match waits for the next
  // page.
  bool Flush();
  // The boundary and the page-end marker alone: what Flush queues before it matches.
  void PushPageEnd();
  // Compares from the front, reporting and dropping as it goes; true when the items ran out
  // inside a match that more items could complete.
  bool Match();

  State CurrentState() const { return state_; }
  const ItemQueue& Items() const { return items_; }

 private:
  bool Matches(const ItemQueue::Item& item, size_t index) const;

  EngineContext& ctx_;
  const SearchPattern& pattern_;
  SearchMatchSink& sink_;
  ItemQueue items_;
  State state_ = kSearching;
};

}  // namespace scryva
