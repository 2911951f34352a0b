#include "app/help.h"

#include "app/ui_language.h"
#include "platform/ui/file_search.h"
#include "platform/ui/registry.h"

namespace scryva::app {
namespace {

inline constexpr int kEnglish = 0x409;

std::u16string NameFor(const std::u16string& folder, int language) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string path = folder;
  if (!path.empty() && path.back() != u'/') path += u'/';
  path += u"OSNV";
  for (int shift = 12; shift >= 0; shift -= 4) path += kHex[(language >> shift) & 0xF];
  path += u".htm";
  return path;
}

}  // namespace

std::u16string HelpFilePath(const std::u16string& folder, int language) {
  std::u16string path = NameFor(folder, language & 0xFFFF);
  if (!ui::GetFileAttributes(path)) path = NameFor(folder, kEnglish);
  return path;
}

bool ShowHelp(ShellState& state) {
  const int language = GetUiLanguage(state.registry, state.system.GetUserDefaultUILanguage());
  return state.system.Launch(kHelpViewer, HelpFilePath(state.help_dir, language));
}

}  // namespace scryva::app
