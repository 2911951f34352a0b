#pragma once
// The About box: the product name as title and a read-only body text (key 1801).

#include <cstdint>

#include "viewer/host/dialog_interface.h"

namespace scryva {

inline constexpr int32_t kAboutBodyKey = 1801;

class AboutDialog : public DialogInterface {};

}  // namespace scryva
