#include "document/search/search_queue.h"

#include <utility>

#include "document/text/character_classes.h"
#include "runtime/engine_context.h"
#include "runtime/task_scheduler.h"

namespace scryva {

namespace {

void PutWord(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t GetWord(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

// Four words and three bytes: 19 of the payload's 20 bytes.
static_assert(ItemQueue::kPayloadBytes >= 19);

ItemQueue::Payload PackTextPosition(const TextPosition& position) {
  ItemQueue::Payload payload{};
  PutWord(&payload[0], static_cast<uint32_t>(position.at.run));
  PutWord(&payload[4], position.at.operator_count);
  PutWord(&payload[8], position.at.first_counter);
  PutWord(&payload[12], position.at.second_counter);
  payload[16] = position.at.byte;
  payload[17] = position.at.flag ? 1 : 0;
  payload[18] = position.char_count;
  return payload;
}

TextPosition UnpackTextPosition(const ItemQueue::Payload& payload) {
  TextPosition position;
  position.at.run = static_cast<int32_t>(GetWord(&payload[0]));
  position.at.operator_count = GetWord(&payload[4]);
  position.at.first_counter = GetWord(&payload[8]);
  position.at.second_counter = GetWord(&payload[12]);
  position.at.byte = payload[16];
  position.at.flag = payload[17] != 0;
  position.char_count = payload[18];
  return position;
}

SearchQueue::SearchQueue(EngineContext& ctx, Arena& arena, const SearchPattern& pattern,
                         SearchMatchSink& sink)
    : ctx_(ctx), pattern_(pattern), sink_(sink), items_(arena) {
  PushBoundary();
}

void SearchQueue::PushBoundary() { items_.PushSentinel3(); }

bool SearchQueue::QueueChar(uint32_t c, const TextPosition& at, bool skippable) {
  if (state_ == kSettled) return true;
  const bool breaks = pattern_.whole_word && IsWordBreakChar(c);
  if (breaks) PushBoundary();
  items_.Push(static_cast<int32_t>(c), PackTextPosition(at), skippable ? kSearchItemSkippable : 0);
  if (breaks) PushBoundary();
  // Until the queue is longer than the pattern, no comparison could end.
  if (state_ == kSearching && items_.Count() <= pattern_.count) return false;
  const bool pending = Match();
  if (state_ == kFlushing && !pending) {
    state_ = kSettled;
    return true;
  }
  return false;
}

bool SearchQueue::Flush() {
  state_ = kFlushing;
  PushPageEnd();
  return !Match();
}

void SearchQueue::PushPageEnd() {
  PushBoundary();
  items_.PushSentinel5();
}

bool SearchQueue::Matches(const ItemQueue::Item& item, size_t index) const {
  const uint32_t wanted = pattern_.chars[index];
  if (wanted == pattern_.wildcard) return item.value != -1;
  return item.value == static_cast<int32_t>(wanted);
}

bool SearchQueue::Match() {
  if (pattern_.IsEmpty()) return false;
  const bool whole_word = pattern_.whole_word;
  for (;;) {
    const ItemQueue::Item* front = items_.Front();
    if (front == nullptr || (front->kind & kSearchItemStop) != 0) return false;
    const ItemQueue::Item* candidate = front;
    if ((front->kind & kSearchItemBoundary) != 0) {
      if (!whole_word) {
        items_.PopFront();
        continue;
      }
      // A whole word starts after the boundary.
      candidate = front->next;
      if (candidate == nullptr) return true;
    } else if (whole_word) {
      items_.PopFront();
      continue;
    }
    // The candidate itself must match the pattern's first character: skipping there would
    // start the same match again from the next boundary, and a match must start at a
    // character, not at a marker.
    size_t index = 0;
    int32_t compared = 0;
    bool pending = false;
    for (const ItemQueue::Item* item = candidate;; item = item->next) {
      if (item == nullptr) {
        // The candidate matched (else it was dropped): more items may complete the match.
        pending = true;
        break;
      }
      ++compared;
      if (Matches(*item, index)) {
        if (index + 1 < pattern_.count) {
          ++index;
          continue;
        }
        if (whole_word) {
          if (item->next == nullptr) {
            pending = true;
            break;
          }
          if ((item->next->kind & kSearchItemBoundary) == 0) {
            items_.PopFront();
            break;
          }
        }
        TextRange match{UnpackTextPosition(candidate->payload),
                        UnpackTextPosition(item->payload)};
        // Text read right to left comes back to front inside its operator: the match runs
        // from the lowest to the highest position its characters hold.
        if (SixPartKeyLess(match.end, match.start)) std::swap(match.start, match.end);
        for (const ItemQueue::Item* held = candidate; held != item; held = held->next) {
          if ((held->kind & (kSearchItemBoundary | kSearchItemStop)) != 0) continue;
          const TextPosition at = UnpackTextPosition(held->payload);
          if (SixPartKeyLess(at, match.start)) match.start = at;
          if (SixPartKeyLess(match.end, at)) match.end = at;
        }
        match.end.at.flag = true;
        // The front goes first: the sink may wait, and a match overlapping this one must
        // still be found from the next item.
        items_.PopFront();
        sink_.OnSearchMatch(match);
        break;
      }
      if (item == candidate || (item->kind & kSearchItemSkippable) == 0) {
        items_.PopFront();
        break;
      }
    }
    // A long pattern over repetitive text compares many items per character: the work is
    // charged, so that the search gives other tasks their turn.
    ctx_.Scheduler().ChargeWorkBudget(compared);
    if (pending) return true;
  }
}

}  // namespace scryva
