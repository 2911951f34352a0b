#pragma once
// The look-ahead of a clip: the clip-only paths (W n, W* n) that directly follow a clip path
// join its clip instead of each nesting one more level of replay. A page that repeats W n a
// hundred thousand times then draws inside one clip level, not a hundred thousand.

#include <cstdint>

#include "content/consumer/content_consumer.h"
#include "content/replay/replay_cursor.h"

namespace scryva {

// Takes the paths the look-ahead consumes.
class ClipPathFolder {
 public:
  // `visible` is false when the path's box lies outside the current clip (nothing after it
  // shows); the path is never empty; `reread` when the points lie in the consumer's path sink, which the next re-read
  // replaces; `clip_rule` is 0 for W, 1 for W*.
  virtual void FoldClipPath(bool visible, PathPointPosition first, PathPointPosition end,
                            int32_t clip_rule, bool reread) = 0;

 protected:
  ~ClipPathFolder() = default;
};

// Consumes, from the replay cursor on, every painted path that only clips (no fill, no
// stroke) into `folder`, and every marked-content operator (BMC, BDC, EMC) between them into
// the consumer; each consumed operator is counted as replayed. It stops, consuming nothing
// more, at any other operator or at the end of the content.
void ReplayClipPaths(ContentConsumer& consumer, ReplayCursor& cursor, ClipPathFolder& folder);

}  // namespace scryva
