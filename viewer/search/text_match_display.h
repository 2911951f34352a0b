#pragma once
// Bringing a text range into view: the page it starts on is laid out and the view scrolls by
// the least move that shows the range, then again so that its first stretch shows, since a
// range taller or wider than the window is read from its start.

#include <cstdint>

#include "document/text/text_position.h"

namespace scryva {

class RenderedDocumentView;
class ViewState;

// Nothing moves when the range has no outline on its first page.
void ShowTextMatch(ViewState& state, const TextRange& match, int32_t policy);

// The document's highlight shown by `policy`, at once off the main task, else posted to the
// view; nothing when there is no highlight.
void PostShowMatch(RenderedDocumentView& view, int32_t policy);

}  // namespace scryva
