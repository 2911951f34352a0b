#pragma once
// Pages by zero-based index, and page references back to their index, through the page tree
// (or, in a linearized file, through its hint tables first).

#include <cstdint>

#include "pdf/objects/page_node_kind.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/pdf_value.h"

namespace scryva {

class PdfDocument;

// An indirect reference as pages are named by: object number and generation.
using ObjectRef = PdfReference;

// The page dictionary of page `index`: runtime code 2 when the reference that PageRefByIndex
// finds does not name a dictionary.
PdfObject GetPageByIndex(PdfDocument& document, int32_t index);

// The reference of page `index`. A linearized file answers from its hint tables when they
// are usable (the page tree is not touched then); otherwise the catalog's Pages tree is
// walked from the root. Runtime code 2 for an index outside the document, a missing Pages
// dictionary and the malformed trees FindPageInTree refuses.
ObjectRef PageRefByIndex(PdfDocument& document, int32_t index);

// The reference of the n-th page (zero-based) below the intermediate node `node`. Only the
// nodes on the path and, in each, the kids before the path are loaded; the node's own Count
// is never consulted. Runtime code 2 for an index outside the tree, Kids that are not an
// array of references to dictionaries, a Type that is not a name and an intermediate kid
// without an integer Count; runtime code 4 when the descent nears the end of the stack
// (which is what ends a cyclic tree).
ObjectRef FindPageInTree(const PdfObject& node, int32_t n);

// The index of the page `page`: the pages before it in its parent's Kids, plus those before
// the parent in the grandparent's, and so on up the Parent chain. A page without Parent is
// page 0. Runtime code 2 when the page is not a dictionary, a Parent is not a reference to a
// dictionary, a parent's Kids do not hold the child, the chain passes 999 parents (a cycle),
// or the sum leaves the 32-bit range.
int32_t PageIndexFromRef(PdfDocument& document, const ObjectRef& page);

// The pages in the kids of `parent` that stand before the kid `kid`: intermediate kids count
// their Count, leaves one, kids of another Type none. Runtime code 2 when Kids is not an array,
// does not hold `kid`, or a kid before it is malformed (as FindPageInTree refuses it).
int32_t CountPagesBeforeKid(PdfDocument& document, const PdfObject& parent, const ObjectRef& kid);

}  // namespace scryva
