#pragma once
// The message box: an icon, a text and OK or Yes and No, as buttons and on the soft keys, in
// the texts of the system's language. Back answers OK or No.

#include <cstdint>
#include <string_view>

#include "platform/ui/shell/shell.h"

namespace scryva::ui {

// The static that shows the box's text.
inline constexpr uintptr_t kMessageTextId = 0xFFFF;

// IDOK, IDYES or IDNO; 0 when the box could not be shown. `type`: MB_OK or MB_YESNO with an
// MB_ICON* value.
int MessageBox(Shell& shell, Hwnd owner, std::u16string_view text, std::u16string_view caption,
               uint32_t type);

}  // namespace scryva::ui
