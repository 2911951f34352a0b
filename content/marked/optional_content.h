#pragma once
// Optional content: whether content that a group or membership dictionary governs is shown
// in the document's default view.

#include "pdf/objects/pdf_object.h"

namespace scryva {

// True when `membership` (as found, its reference not yet resolved) is an optional-content
// group (Type OCG) or membership dictionary (Type OCMD) that the document's default
// configuration turns off. A group is off when the configuration's OFF array lists it, or
// when BaseState is OFF and its ON array does not. A membership dictionary follows its
// visibility expression VE when it has one, else its policy P (AnyOn by default) over its
// groups OCGs; one without groups is shown. Anything else, a document without
// OCProperties, and malformed optional-content data are shown: hiding content is never
// the answer to a broken configuration.
bool IsOptionalContentHidden(const PdfObject& membership);

}  // namespace scryva
