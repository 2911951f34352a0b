#pragma once
// One pass of a text search between two positions. A forward pass shows each match as it is
// found (and waits for Find Next); a backward pass collects a page's matches and shows them
// from the last to the first when the page is done.

#include "document/search/search_match_sink.h"
#include "document/text/text_position.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

class TextSearchJob;

class SearchRun final : public SearchMatchSink {
 public:
  SearchRun(TextSearchJob& job, const TextPosition& start, const TextPosition& stop,
            bool collect);

  // A match outside [start, stop] is left alone: forwards by its start, backwards by its end.
  void OnSearchMatch(const TextRange& match) override;
  // Shows the collected matches, the last first.
  void End();

 private:
  TextSearchJob& job_;
  TextPosition start_;
  TextPosition stop_;
  bool collect_;
  // On the heap: the pages' arena checkpoints must not take its blocks.
  ChunkedSequence<TextRange> matches_;
};

}  // namespace scryva
