#pragma once
// The user-interface language of the desktop as a Windows language identifier: the locale of
// LC_ALL, else LC_MESSAGES, else LANG (the first that is set and not empty), looked up in a
// table of the published identifiers. "C", "POSIX" and what the table lacks give 0x409.

#include <cstdint>

namespace scryva::ui {

// Arguments are the variables' values (none when unset).
uint16_t LanguageFromLocale(const char* lc_all, const char* lc_messages, const char* lang);
// The same from this process's environment.
uint16_t SystemUiLanguage();

}  // namespace scryva::ui
