#pragma once
// The document's highlight: at most one text range per document (a found match), and the
// views that draw it. A change calls every observer before it (a view takes the old outline
// off its surface) and after it (a view captures and paints the new one).

#include <optional>
#include <vector>

#include "document/text/text_position.h"

namespace scryva {

class HighlightObserver {
 public:
  virtual ~HighlightObserver() = default;
  virtual void BeforeHighlightChange() = 0;
  virtual void AfterHighlightChange() = 0;
};

// Both ends equal field by field, the glyph's character count included.
bool TextRangeEqual(const TextRange& a, const TextRange& b);

class DocumentHighlight {
 public:
  const std::optional<TextRange>& Range() const { return range_; }

  // Observers are called in the order they were added; one added twice is called once.
  void AddObserver(HighlightObserver& observer);
  void RemoveObserver(HighlightObserver& observer);

  // Setting the range the document already highlights changes nothing and calls no one.
  void SetHighlight(const TextRange& range);
  // The same protocol toward no highlight; nothing happens when there is none.
  void ClearHighlight();

 private:
  void NotifyObserversTwoPhase(const std::optional<TextRange>& range);

  std::optional<TextRange> range_;
  std::vector<HighlightObserver*> observers_;
};

}  // namespace scryva
