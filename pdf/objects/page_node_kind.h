#pragma once
// How a node of the page tree is taken. Every walk of the tree (the page count, index to page,
// page to index) classifies through this one function, so that they always agree on which
// kids hold pages.

#include "pdf/objects/pdf_object.h"

namespace scryva {

enum class PageNodeKind {
  kIntermediate,  // Type /Pages, or no Type but a Count entry: its Count pages lie below
  kLeaf,          // Type /Page, or no Type and no Count: one page
  kOther,         // any other Type name: no page at all
};
// Runtime code 2 when Type is present but not a name.
PageNodeKind ClassifyPageNode(const PdfObject& node);

}  // namespace scryva
