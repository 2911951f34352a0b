#pragma once
// Whether content drawn from a set of resources can read what lies under it: a blend mode
// other than Normal (from a graphics state, on a form's group or a pattern's state) or a
// knockout group, anywhere among the forms, patterns and Type 3 glyph procedures that the
// resources reach. Content that reads no backdrop paints the same bytes into a clip's own
// layer as straight into the painter under it, so a clip can skip its layer.

#include "pdf/objects/pdf_object.h"

namespace scryva {

// True when content drawn with `resources` (a dictionary, or null for none) may blend with or
// knock out its backdrop; also true when the walk finds a malformed object or passes its
// limit of dictionaries, so that a false answer is always safe to act on.
bool ResourcesMayReadBackdrop(const PdfObject& resources);

}  // namespace scryva
