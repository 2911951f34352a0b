#pragma once
// Where the shell keeps its settings: one key below HKEY_CURRENT_USER, with these values and
// the sub-key of recent files.

namespace scryva::app {

inline constexpr char16_t kAppKeyPath[] = u"Software\\Orvex\\OrvexScryvaNove.25";
inline constexpr char16_t kRecentFilesKeyPath[] =
    u"Software\\Orvex\\OrvexScryvaNove.25\\RecentFiles";
inline constexpr char16_t kEnableReflowValue[] = u"EnableReflow";
inline constexpr char16_t kLanguageOverrideValue[] = u"LanguageOverride";
inline constexpr char16_t kInitialFileBrowserPathValue[] = u"InitialFileBrowserPath";

}  // namespace scryva::app
