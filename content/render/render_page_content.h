#pragma once
// The entry through which a page's recorded content is drawn into a painter.

#include <cstdint>

#include "colour/icc/builtin_profiles.h"
#include "content/consumer/content_position.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class DisplayList;
class EngineContext;
class FontCache;
class GroupPainter;
class PaintProgressSink;
class RenderNotifier;
class SmallImageCache;
class UnicodeMapCache;

// Replays `list` (recording what is still missing) into `painter` through `base` (default
// user space to the device), clipped to the painter's extent. Returns the operators replayed.
// Errors of recording and drawing pass on; what was drawn before them stays drawn. `images`,
// the document's small-image cache, may be null. With
// `ranges` only the operators inside them are drawn, each range through its own matrix.
// With `progress`, painted areas are reported to it as they are drawn, the operators counted
// from `start_count` (the operators of earlier runs of the page). With `box` (in the space
// that `base` maps, normalised) nothing is drawn outside it, as a form is clipped to its
// box: an annotation's appearance drawn on its own. `unicode_maps` (may be null) lets ranges
// move the glyphs of fonts with text to where a layout put them; `run` is the first word of
// every position the replay counts (a page's index, as the ranges of its layout name it).
uint32_t RenderPageContent(EngineContext& ctx, GroupPainter& painter, const FixedMatrix& base,
                           DisplayList& list, FontCache* fonts, DocumentColorContext& colors,
                           int32_t small_text_threshold, RenderNotifier& notifier,
                           SmallImageCache* images = nullptr,
                           const ChunkedSequence<ContentRange>* ranges = nullptr,
                           PaintProgressSink* progress = nullptr, uint32_t start_count = 0,
                           const FixedRect* box = nullptr,
                           UnicodeMapCache* unicode_maps = nullptr, int32_t run = 0);

}  // namespace scryva
