#pragma once
// What a geometric selection asks for: a rectangle on a first and on a last page (pages in
// between are taken whole) and two points, in the device space of the page capture (the
// page's default user space, y upwards). Range location turns it into a TextRange.

#include <cstdint>
#include <optional>

#include "content/consumer/content_position.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"

namespace scryva {

// Hit modes: a character is taken when its box touches the rectangle (0), lies inside it (1),
// or, for the nearest characters to the two points, touches it (2).
inline constexpr int32_t kSelectTouching = 0;
inline constexpr int32_t kSelectInside = 1;
inline constexpr int32_t kSelectBetweenPoints = 2;

struct SelectionPoint {
  int32_t page = -1;
  Fixed x = 0;
  Fixed y = 0;
};

struct SelectionRequest {
  int32_t first_page = 0;
  FixedRect first_rect;
  // The page's position list when it is shown reflowed; null otherwise.
  const ChunkedSequence<ContentRange>* first_positions = nullptr;
  int32_t last_page = 0;
  FixedRect last_rect;
  const ChunkedSequence<ContentRange>* last_positions = nullptr;
  SelectionPoint first_point;
  SelectionPoint second_point;
};

// Whether a character box on `page` is selected: on the first page against the first
// rectangle, on a different last page against the last one, strictly between them always.
// Modes 0 and 2 take boxes that overlap or touch the rectangle, mode 1 boxes inside it (a box
// of no width or height too, which only its coordinates place).
bool SelectionRequestHit(const SelectionRequest& request, int32_t page, const FixedRect& box,
                         int32_t mode);

// The city-block distance from the box's centre to the point, in 64 bits so that far boxes
// cannot wrap into near ones; nothing when the point lies on another page.
std::optional<int64_t> PointDistance(const SelectionPoint& point, int32_t page,
                                     const FixedRect& box);

// One end of a request between two points: the page, the point, the page's rotation (a
// multiple of 90, clockwise as shown), its box, and its position list (null unless reflowed).
struct SelectionEnd {
  int32_t page = 0;
  FixedPoint point;
  int32_t rotation = 0;
  FixedRect page_box;
  const ChunkedSequence<ContentRange>* positions = nullptr;
};

// The request that selects from one point to the other in reading order. On one page the
// rectangle spans the two points; across pages the earlier page's rectangle runs from its
// point to the corner shown at the page's bottom right, the later page's from the corner shown
// at its top left to its point, whichever end was given first.
SelectionRequest RequestBetweenPoints(SelectionEnd a, SelectionEnd b);

}  // namespace scryva
