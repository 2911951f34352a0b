#pragma once
// What a document view does with the pen, apart from the view itself and from the gestures
// that fill it in, so that the view, the pen's postings and the gestures include it and
// none of them the other.

#include <cstdint>

namespace scryva {

class RenderedDocumentView;

// What the view does with the pen; the pen input fills these in. Unset ones do nothing.
struct PenHandlers {
  void (*down)(RenderedDocumentView& view, int32_t mode, int32_t x, int32_t y) = nullptr;
  void (*move)(RenderedDocumentView& view, int32_t x, int32_t y) = nullptr;
  void (*up)(RenderedDocumentView& view, int32_t x, int32_t y) = nullptr;
  // Ends a drag without moving the view.
  void (*cancel)(RenderedDocumentView& view) = nullptr;
};

// The pen gestures (pen_gesture.h) as the posted pen items call them; the view starts with
// these.
PenHandlers DocumentViewPenHandlers();

}  // namespace scryva
