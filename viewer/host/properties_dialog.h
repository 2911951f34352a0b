#pragma once
// The document's properties: five label and value pairs.

#include "viewer/host/dialog_interface.h"

namespace scryva {

// Labels under keys 1401, 1403, 1405, 1407, 1409; values under 1402 to 1410 (even), shown at
// once when the dialog is up.
class PropertiesDialog : public DialogInterface {};

}  // namespace scryva
