#pragma once
// What a text search needs of the viewer: which pages exist, showing a match, the questions
// at the end of a pass and the final report. The viewer implements it with its view and its
// host calls (which run on the main task); scryva-tool and the tests with doubles. Every
// operation is called on the search task; an error it raises ends the search like any other.

#include <cstdint>

#include "document/text/text_position.h"

namespace scryva {

class TextSearchSession {
 public:
  // Whether page `page` (zero-based) exists and its data is at hand; the search ends its
  // run of pages quietly before a page that does not.
  virtual bool LoadPageGeometry(int32_t page) = 0;
  // The match becomes the document's highlight and the view moves to it. The search then
  // waits until it is started again (Find Next).
  virtual void ShowSearchMatch(const TextRange& match) = 0;
  // At the end of a forward pass that did not start at the beginning: true to go on from the
  // beginning. Backwards: from the end.
  virtual bool AskResumeSearchFromBeginning() = 0;
  virtual bool AskResumeSearchFromEnd() = 0;
  // The search is over: `count` matches were shown.
  virtual void ReportSearchMatchCount(int32_t count) = 0;
  // The search failed (anything but a cancellation).
  virtual void ReportSearchFailure() = 0;

 protected:
  ~TextSearchSession() = default;
};

}  // namespace scryva
