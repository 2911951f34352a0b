#pragma once
// The search text and its three options.

#include "viewer/host/dialog_interface.h"

namespace scryva {

// Keys 1101 (prompt), 1102 (the previous search text), 1103 to 1105 (option labels).
class FindDialog : public DialogInterface {
 public:
  virtual const char16_t* Text() = 0;
  virtual void SetMatchCase(bool on) = 0;
  virtual void SetWholeWord(bool on) = 0;
  virtual void SetBackwards(bool on) = 0;
  virtual bool MatchCase() = 0;
  virtual bool WholeWord() = 0;
  virtual bool Backwards() = 0;
};

}  // namespace scryva
