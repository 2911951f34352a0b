#include "document/selection/document_highlight.h"

#include <algorithm>

namespace scryva {

namespace {

bool PositionEqual(const TextPosition& a, const TextPosition& b) {
  return a.at == b.at && a.char_count == b.char_count;
}

}  // namespace

bool TextRangeEqual(const TextRange& a, const TextRange& b) {
  return PositionEqual(a.start, b.start) && PositionEqual(a.end, b.end);
}

void DocumentHighlight::AddObserver(HighlightObserver& observer) {
  if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) {
    observers_.push_back(&observer);
  }
}

void DocumentHighlight::RemoveObserver(HighlightObserver& observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                   observers_.end());
}

void DocumentHighlight::SetHighlight(const TextRange& range) {
  if (range_ && TextRangeEqual(*range_, range)) return;
  NotifyObserversTwoPhase(range);
}

void DocumentHighlight::ClearHighlight() {
  if (range_) NotifyObserversTwoPhase(std::nullopt);
}

void DocumentHighlight::NotifyObserversTwoPhase(const std::optional<TextRange>& range) {
  // A copy: an observer may remove itself while it is told.
  const std::vector<HighlightObserver*> observers = observers_;
  for (HighlightObserver* observer : observers) observer->BeforeHighlightChange();
  range_ = range;
  for (HighlightObserver* observer : observers) observer->AfterHighlightChange();
}

}  // namespace scryva
