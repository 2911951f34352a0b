#pragma once
// Asks for a page number.

#include "viewer/host/dialog_interface.h"

namespace scryva {

// Keys 1601 (prompt), 1602 (label), 1603 (the page count), 1604 (the initial value).
class GoToPageDialog : public DialogInterface {
 public:
  // The edit's text as entered.
  virtual const char16_t* Value() = 0;
};

}  // namespace scryva
