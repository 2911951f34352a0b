#pragma once
// Telling link annotations apart.

namespace scryva {

class PdfObject;

// True when the annotation's Subtype is the name Link or, for an annotation without a
// Subtype, when it has an S entry (an action dictionary given in place of an annotation).
// Runtime code 2 when Subtype or S is present but not a name.
bool IsLinkAnnotation(const PdfObject& annotation);

}  // namespace scryva
