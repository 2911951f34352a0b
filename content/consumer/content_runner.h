#pragma once
// How a consumer's nesting operations (q ... Q, BT ... ET, forms, glyph procedures) hand their
// content back to the replay that drives the consumer. The replay lies above the consumer: it
// implements this and installs it on the consumer at the start of every run.

namespace scryva {

class ContentConsumer;
class DisplayList;
struct ReplayCursor;
struct ReplayRange;

class ContentRunner {
 public:
  virtual ~ContentRunner() = default;

  // Replays `list` whole into `consumer` (a nested list, a form's list).
  virtual void RunStream(DisplayList& list, ContentConsumer& consumer) const = 0;
  // Replays a range recorded to its end (a text object whose ET was found).
  virtual void RunRecordedRange(ReplayRange& range, ContentConsumer& consumer,
                                ReplayCursor& cursor) const = 0;
  // q ... Q in a copy of the state, on a fresh stack when the current one runs low.
  virtual void RunSavedState(ContentConsumer& consumer, ReplayRange& range,
                             ReplayCursor& cursor) const = 0;
  // A text object opening at the cursor: when no ET (or Q) follows in the content, `range` is
  // closed where it stands, so that what follows the BT is replayed in place. The cursor does
  // not move.
  virtual void BoundTextObject(ReplayRange& range, const ReplayCursor& cursor) const = 0;
};

}  // namespace scryva
