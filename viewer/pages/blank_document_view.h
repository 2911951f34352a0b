#pragma once
// The view the session makes until the document view proper is plugged in: it shows nothing
// yet and tells the menus that the first page is current.

#include "viewer/session/document_view.h"

namespace scryva {

DocumentView* MakeBlankDocumentView(const DocumentViewRequest& request);

}  // namespace scryva
