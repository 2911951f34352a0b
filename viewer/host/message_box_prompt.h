#pragma once
// A modal message with one button, or a yes/no question.

#include <cstdint>

#include "viewer/host/dialog_interface.h"

namespace scryva {

inline constexpr int32_t kMessageKindOneButton = 1;
inline constexpr int32_t kMessageKindYesNo = 2;

// Run answers kDialogYes or kDialogNo for a question, kDialogOk otherwise. It cannot be
// cancelled from outside.
class MessageBoxPrompt : public DialogInterface {
 public:
  virtual void SetText(const char16_t* text) = 0;
  virtual void SetKind(int32_t kind) = 0;
};

}  // namespace scryva
