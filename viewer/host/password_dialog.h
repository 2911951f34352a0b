#pragma once
// Asks for a document's password.

#include "viewer/host/dialog_interface.h"

namespace scryva {

// Key 1701 is the prompt.
class PasswordDialog : public DialogInterface {
 public:
  virtual const char16_t* Password() = 0;
};

}  // namespace scryva
