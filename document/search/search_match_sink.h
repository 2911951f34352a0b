#pragma once
// Where the matcher reports what it finds.

#include "document/text/text_position.h"

namespace scryva {

class SearchMatchSink {
 public:
  // {start: the first character's position, end: the last character's position with the end
  // flag}. A forward search may wait here until the user asks for the next match.
  virtual void OnSearchMatch(const TextRange& match) = 0;

 protected:
  ~SearchMatchSink() = default;
};

}  // namespace scryva
