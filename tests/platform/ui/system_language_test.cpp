#include "platform/ui/system_language.h"

#include <gtest/gtest.h>

namespace scryva::ui {
namespace {

struct LocaleCase {
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  uint16_t id;
};

TEST(SystemLanguageTest, TheFirstSetVariableChoosesByTheTable) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, "de_AT.UTF-8", 0xC07},
      {nullptr, nullptr, "C", 0x409},
      {nullptr, nullptr, "POSIX", 0x409},
      {nullptr, nullptr, nullptr, 0x409},
      {"", "", "pt_BR.UTF-8", 0x416},
      {"fr_CA.UTF-8", "de_DE", "ja_JP", 0xC0C},
      {nullptr, "ar_EG.UTF-8@latin", "en_US", 0xC01},
      {nullptr, nullptr, "de_BE.UTF-8", 0x407},  // territory not in the table: the language's own
      {nullptr, nullptr, "xx_YY", 0x409},
      {nullptr, nullptr, "zh_TW.Big5", 0x404},
      {nullptr, nullptr, "af_ZA.UTF-8", 0x436},
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(LanguageFromLocale(c.lc_all, c.lc_messages, c.lang), c.id)
        << (c.lang ? c.lang : "-") << " / " << (c.lc_messages ? c.lc_messages : "-");
  }
}

}  // namespace
}  // namespace scryva::ui
