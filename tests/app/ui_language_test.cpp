#include "app/ui_language.h"

#include <gtest/gtest.h>

#include "app/platform_type.h"
#include "app/shell_settings.h"
#include "platform/ui/registry.h"

namespace scryva::app {
namespace {

TEST(LanguageIndexTest, ExactIdentifiersWinThenTheLastPartialMatch) {
  const std::pair<int, int> cases[] = {{0x409, 0},  {0x816, 13},  {0x416, 21}, {0xC16, 21},
                                       {0x4409, 0}, {0x436, 0},   {0x40C, 5},  {0xC07, 6},
                                       {0x411, 1},  {0x3C01, 24}, {0x412, 25}, {0x804, 2},
                                       {0xC04, 3},  {0x404, 4},   {0x80A, 7}};
  for (const auto& [language, index] : cases)
    EXPECT_EQ(GetLanguageIndex(language), index) << std::hex << language;
}

void SetOverride(ui::Registry& registry, const void* bytes, uint32_t size,
                 uint32_t type = ui::REG_DWORD) {
  ui::Hkey key;
  ASSERT_EQ(registry.CreateKey(ui::HKEY_CURRENT_USER, kAppKeyPath, ui::KEY_ALL_ACCESS, key),
            ui::ERROR_SUCCESS);
  registry.SetValue(key, kLanguageOverrideValue, type, static_cast<const uint8_t*>(bytes), size);
  registry.CloseKey(key);
}

TEST(UiLanguageTest, TheOverrideReplacesTheSystemLanguageUnlessZero) {
  ui::Registry registry;
  EXPECT_EQ(GetUiLanguage(registry, 0x407), 0x407);  // no key
  const uint32_t zero = 0, french = 0x40C;
  SetOverride(registry, &zero, 4);
  EXPECT_EQ(GetUiLanguage(registry, 0x407), 0x407);
  SetOverride(registry, &french, 4);
  EXPECT_EQ(GetUiLanguage(registry, 0x407), 0x40C);
  EXPECT_EQ(GetLanguageIndex(GetUiLanguage(registry, 0x411)), 5);
  // Any type is read; a shorter value is zero-extended, never mixed with stale bytes.
  const uint8_t two[2] = {0x0C, 0x04};
  SetOverride(registry, two, 2, ui::REG_BINARY);
  EXPECT_EQ(GetUiLanguage(registry, 0x409), 0x40C);
  const uint8_t one[1] = {0x07};
  SetOverride(registry, one, 1, ui::REG_BINARY);
  EXPECT_EQ(GetUiLanguage(registry, 0x409), 0x07);
  // A value too long for four bytes is not read.
  const uint8_t eight[8] = {0x0C, 4, 0, 0, 0, 0, 0, 0};
  SetOverride(registry, eight, 8, ui::REG_BINARY);
  EXPECT_EQ(GetUiLanguage(registry, 0x409), 0x409);
  EXPECT_EQ(registry.OpenKeyCount(), 0u);
}

TEST(PlatformTypeTest, KnownNamesAreKeptUnknownOnesAskedAgain) {
  PlatformType type;
  int asked = 0;
  std::u16string answer = u"Unknown";
  bool succeeds = true;
  const PlatformTypeQuery query = [&](std::u16string& name) {
    ++asked;
    name = answer;
    return succeeds;
  };
  EXPECT_EQ(type.Get(query), kPlatformUnknown);
  EXPECT_EQ(type.Get(query), kPlatformUnknown);
  EXPECT_EQ(asked, 2);
  succeeds = false;
  answer = u"Smartphone";
  EXPECT_EQ(type.Get(query), kPlatformUnknown);  // a failed query keeps nothing
  succeeds = true;
  EXPECT_EQ(type.Get(query), kPlatformSmartphone);
  answer = u"PocketPC";
  EXPECT_EQ(type.Get(query), kPlatformSmartphone);  // kept
  EXPECT_EQ(asked, 4);
  PlatformType other;
  EXPECT_EQ(other.Get([](std::u16string& name) {
    name = u"PocketPC";
    return true;
  }),
            kPlatformPocketPC);
}

TEST(PlatformTypeTest, TheDesktopNameComesFromTheArguments) {
  EXPECT_EQ(PlatformNameFromArguments({}), u"PocketPC");
  EXPECT_EQ(PlatformNameFromArguments({"--platform", "smartphone"}), u"Smartphone");
  EXPECT_EQ(PlatformNameFromArguments({"a.pdf", "--platform", "pocketpc"}), u"PocketPC");
  EXPECT_EQ(PlatformNameFromArguments({"--platform", "watch"}), u"watch");
  EXPECT_EQ(PlatformNameFromArguments({"--platform"}), u"PocketPC");
}

}  // namespace
}  // namespace scryva::app
