#pragma once
// What the stroke driver does with each subpath it reads: stroke it, replay it as hairline
// segments, or cut it into dashes for another handler.

namespace scryva {

class OutlineEmitter;
class SegmentList;

class SubpathHandler {
 public:
  virtual ~SubpathHandler() = default;
  // An empty list is ignored.
  virtual void HandleSubpath(SegmentList& list, OutlineEmitter& emitter) = 0;
};

}  // namespace scryva
