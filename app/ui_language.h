#pragma once
// The user-interface language: the system's, unless the shell's settings hold a non-zero
// LanguageOverride. Read anew at every call, so a changed setting counts at once.

#include <cstdint>

namespace scryva::ui {
class Registry;
}

namespace scryva::app {

// `system_language` is the platform's user-interface language identifier.
int GetUiLanguage(ui::Registry& registry, uint16_t system_language);

// The position of the language in the viewer's table of 26 languages: an exact identifier
// wins; otherwise the last entry whose identifier shares the low nine bits; otherwise 0
// (English).
int GetLanguageIndex(int language);

}  // namespace scryva::app
