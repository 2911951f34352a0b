#pragma once
// Random character streams through the search queue, beside a brute-force matcher.
//
// A stream is pages of runs of characters (line starts, word gaps, shows that end in a dash,
// controls, CJK, marked-content boundaries) and a pattern. The engine's side feeds it as the
// page passes do: for every page, a fresh queue over that page and the pages after it while a
// match may run on. The model records the items the queue receives over the same pages
// (through a queue whose pattern never compares) and finds every match by trying each start
// in turn over the whole list. Both must report the same matches, once each, and agree at
// every page end on whether a match is still pending.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "document/search/search_character_feed.h"
#include "document/search/search_pattern.h"
#include "document/search/search_queue.h"
#include "runtime/arena.h"

namespace scryva::testing {

struct StreamRun {
  bool starts_line = false;
  bool word_break = false;
  bool ends_show = false;
  bool boundary_before = false;  // marked content begins or ends before the run
  std::vector<uint32_t> chars;
};
struct StreamPage {
  std::vector<StreamRun> runs;
};
struct SearchStream {
  std::vector<StreamPage> pages;
  std::u16string pattern;
  bool whole_word = false;
  uint32_t wildcard = 0;
};

// Reads a stream from bytes: the first gives the options and the pattern's length, then the
// pattern's characters, then one byte per event.
inline SearchStream DecodeSearchStream(const uint8_t* data, size_t size) {
  static constexpr uint32_t kTextChars[] = {'a', 'b', 'a', 'b', ' ', '-', 0x2013, 0x01,
                                            0x4E2D, '.', 'c', 'a'};
  static constexpr char16_t kPatternChars[] = {u'a', u'b', u'a', u' ', u'-', u'\u4E2D',
                                               u'\u00AD', u'?', u'b', u'.', u'c', u'\u2013'};
  SearchStream stream;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  const uint8_t options = next();
  stream.whole_word = (options & 1) != 0;
  stream.wildcard = (options & 2) != 0 ? '?' : 0;
  const size_t length = 1 + (options >> 2) % 6;
  for (size_t i = 0; i < length; ++i) {
    stream.pattern += kPatternChars[next() % std::size(kPatternChars)];
  }
  stream.pages.emplace_back();
  stream.pages.back().runs.emplace_back();
  while (at < size) {
    const uint8_t event = next();
    const uint8_t kind = event >> 4;
    StreamPage& page = stream.pages.back();
    if (kind < 10) {
      page.runs.back().chars.push_back(kTextChars[event % std::size(kTextChars)]);
      continue;
    }
    if (kind == 15 && stream.pages.size() < 6) {
      stream.pages.emplace_back();
      stream.pages.back().runs.emplace_back();
      continue;
    }
    page.runs.back().ends_show = (event & 1) != 0;
    StreamRun run;
    run.starts_line = kind == 11 || kind == 12;
    run.word_break = kind == 13;
    run.boundary_before = kind == 14;
    page.runs.push_back(std::move(run));
  }
  for (StreamPage& page : stream.pages) page.runs.back().ends_show = true;
  return stream;
}

inline TextPosition StreamPosition(int32_t page, size_t run, size_t index) {
  TextPosition at;
  at.at.run = page;
  at.at.operator_count = static_cast<uint32_t>(run);
  at.at.second_counter = static_cast<uint32_t>(index);
  at.char_count = 1;
  return at;
}

// Feeds a page as the search consumer does; true when the queue let the page stop.
inline bool FeedStreamPage(SearchQueue& queue, const StreamPage& page, int32_t index) {
  SearchCharacterFeed feed(queue);
  for (size_t r = 0; r < page.runs.size(); ++r) {
    const StreamRun& run = page.runs[r];
    if (run.boundary_before) queue.PushBoundary();
    feed.BeginRun(run.starts_line, run.word_break);
    for (size_t k = 0; k < run.chars.size(); ++k) {
      const bool last = run.ends_show && k + 1 == run.chars.size();
      if (feed.AddCharacter(run.chars[k], last, StreamPosition(index, r, k))) return true;
    }
  }
  feed.EndPage();
  return false;
}

using StreamMatch = std::pair<TextPosition, TextPosition>;

struct StreamOutcome {
  std::vector<StreamMatch> matches;
  // At every page end of every pass: whether a match was still pending.
  std::vector<bool> pending;
};

class RecordingMatchSink final : public SearchMatchSink {
 public:
  void OnSearchMatch(const TextRange& match) override {
    matches.emplace_back(match.start, match.end);
  }
  std::vector<StreamMatch> matches;
};

// The engine's side: the page passes over every page in turn.
inline StreamOutcome RunStreamThroughQueue(EngineContext& ctx, Arena& arena,
                                           const SearchStream& stream,
                                           const SearchPattern& pattern) {
  StreamOutcome outcome;
  RecordingMatchSink sink;
  const int32_t pages = static_cast<int32_t>(stream.pages.size());
  for (int32_t first = 0; first < pages; ++first) {
    ArenaCheckpoint checkpoint(arena);
    SearchQueue queue(ctx, arena, pattern, sink);
    for (int32_t p = first; p < pages; ++p) {
      FeedStreamPage(queue, stream.pages[static_cast<size_t>(p)], p);
      const bool settled = queue.Flush();
      outcome.pending.push_back(!settled);
      if (settled) break;
    }
  }
  outcome.matches = std::move(sink.matches);
  return outcome;
}

struct FlatItem {
  int32_t value;
  uint8_t kind;
  TextPosition at;
};

// What a queue receives from page `first` on: every page, each followed by its end markers.
// `ends[k]` is the item count after page first + k.
inline std::vector<FlatItem> RecordStreamItems(EngineContext& ctx, Arena& arena,
                                               const SearchStream& stream, bool whole_word,
                                               int32_t first, std::vector<size_t>& ends) {
  ArenaCheckpoint checkpoint(arena);
  // A pattern longer than any queue: nothing is ever compared or dropped.
  SearchPattern never;
  never.count = std::numeric_limits<size_t>::max();
  never.whole_word = whole_word;
  RecordingMatchSink sink;
  SearchQueue queue(ctx, arena, never, sink);
  std::vector<FlatItem> items;
  const ItemQueue::Item* seen = nullptr;
  auto collect = [&] {
    const ItemQueue::Item* item = seen == nullptr ? queue.Items().Front() : seen->next;
    for (; item != nullptr; item = item->next) {
      items.push_back({item->value, item->kind, UnpackTextPosition(item->payload)});
      seen = item;
    }
  };
  for (size_t p = static_cast<size_t>(first); p < stream.pages.size(); ++p) {
    FeedStreamPage(queue, stream.pages[p], static_cast<int32_t>(p));
    queue.PushPageEnd();
    collect();
    ends.push_back(items.size());
  }
  return items;
}

enum class Walk { kMatch, kFail, kRanOut };

// The matcher's rule from one start over a list cut at `end`: the start must match the
// first character; later items match the next character or are skipped when skippable; a
// whole word must be followed by a boundary.
inline Walk WalkFrom(const std::vector<FlatItem>& items, size_t start, size_t end,
                     const SearchPattern& pattern, size_t& last) {
  size_t i = 0;
  for (size_t k = start; k < end; ++k) {
    const uint32_t wanted = pattern.chars[i];
    const bool hit = wanted == pattern.wildcard ? items[k].value != -1
                                                : items[k].value == static_cast<int32_t>(wanted);
    if (hit) {
      if (++i < pattern.count) continue;
      if (pattern.whole_word) {
        if (k + 1 >= end) return Walk::kRanOut;
        if ((items[k + 1].kind & kSearchItemBoundary) == 0) return Walk::kFail;
      }
      last = k;
      return Walk::kMatch;
    }
    if (k == start || (items[k].kind & kSearchItemSkippable) == 0) return Walk::kFail;
  }
  return Walk::kRanOut;
}

// The model: for each page, every start on it (a character; in whole-word mode one right
// after a boundary) tried over the items from that page on; the pending answers of the page
// ends that the engine's pass over that page reaches.
inline StreamOutcome RunStreamModel(EngineContext& ctx, Arena& arena, const SearchStream& stream,
                                    const SearchPattern& pattern) {
  StreamOutcome outcome;
  const int32_t pages = static_cast<int32_t>(stream.pages.size());
  for (int32_t first = 0; first < pages; ++first) {
    std::vector<size_t> ends;
    const std::vector<FlatItem> items =
        RecordStreamItems(ctx, arena, stream, pattern.whole_word, first, ends);
    // Starts lie before the first page's end marker.
    const size_t starts_end = ends[0] - 1;
    for (size_t s = 0; s < starts_end; ++s) {
      if (items[s].value == -1) continue;
      if (pattern.whole_word && (s == 0 || (items[s - 1].kind & kSearchItemBoundary) == 0)) {
        continue;
      }
      size_t last = 0;
      if (WalkFrom(items, s, items.size(), pattern, last) == Walk::kMatch) {
        TextPosition end = items[last].at;
        end.at.flag = true;
        outcome.matches.emplace_back(items[s].at, end);
      }
    }
    for (size_t k = 0; k < ends.size(); ++k) {
      bool pending = false;
      for (size_t s = 0; s < starts_end && !pending; ++s) {
        if (items[s].value == -1) continue;
        if (pattern.whole_word && (s == 0 || (items[s - 1].kind & kSearchItemBoundary) == 0)) {
          continue;
        }
        size_t last = 0;
        pending = WalkFrom(items, s, ends[k], pattern, last) == Walk::kRanOut &&
                  items[s].value != -1;
      }
      outcome.pending.push_back(pending);
      if (!pending) break;
    }
  }
  return outcome;
}

}  // namespace scryva::testing
