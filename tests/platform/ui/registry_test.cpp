#include "platform/ui/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace scryva::ui {
namespace {

std::vector<uint8_t> Utf16Bytes(std::u16string_view s) {
  std::vector<uint8_t> out((s.size() + 1) * 2, 0);
  std::memcpy(out.data(), s.data(), s.size() * 2);
  return out;
}

// The value lines of the settings text under HKEY_LOCAL_MACHINE or a key below it.
int ValuesBelowLocalMachine(const std::string& text) {
  int values = 0;
  bool below = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind("[", 0) == 0)
      below = line.rfind("[\"HKEY_LOCAL_MACHINE", 0) == 0;
    else if (below && line.rfind("\"", 0) == 0)
      ++values;
    at = end + 1;
  }
  return values;
}

class RecordingSink : public SettingsSink {
 public:
  bool SaveSettings(std::string_view text) override {
    last = std::string(text);
    ++saves;
    return true;
  }
  std::string last;
  int saves = 0;
};

TEST(RegistryTest, NamesIgnoreCaseAndKeysAreMadeOnTheWay) {
  Registry registry;
  Hkey key;
  EXPECT_EQ(registry.OpenKey(HKEY_CURRENT_USER, u"Software\\Orvex", KEY_READ, key),
            ERROR_FILE_NOT_FOUND);
  bool created = false;
  ASSERT_EQ(
      registry.CreateKey(HKEY_CURRENT_USER, u"Software\\Orvex\\App", KEY_ALL_ACCESS, key, &created),
      ERROR_SUCCESS);
  EXPECT_TRUE(created);
  const uint32_t one = 1;
  ASSERT_EQ(
      registry.SetValue(key, u"EnableReflow", REG_DWORD, reinterpret_cast<const uint8_t*>(&one), 4),
      ERROR_SUCCESS);
  registry.CloseKey(key);
  Hkey again;
  ASSERT_EQ(
      registry.CreateKey(HKEY_CURRENT_USER, u"SOFTWARE\\orvex\\APP", KEY_READ, again, &created),
      ERROR_SUCCESS);
  EXPECT_FALSE(created);
  uint32_t type = 0, value = 0, size = 4;
  EXPECT_EQ(
      registry.QueryValue(again, u"enablereflow", &type, reinterpret_cast<uint8_t*>(&value), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 1u);
  // A key opened for reading refuses writes.
  EXPECT_EQ(registry.SetValue(again, u"x", REG_DWORD, reinterpret_cast<const uint8_t*>(&one), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry.CloseKey(again), ERROR_SUCCESS);
  EXPECT_EQ(registry.CloseKey(again), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registry.QueryValue(again, u"EnableReflow", &type, nullptr, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(registry.OpenKeyCount(), 0u);
}

// Settings written through a key made and closed thousands of times all land below the
// current user, and every close frees its key, as a program that writes its settings through
// short-lived keys for a whole session needs.
TEST(RegistryTest, ThousandsOfKeyCyclesWriteBelowTheCurrentUserAndFreeEveryKey) {
  RecordingSink sink;
  Registry registry(&sink);
  for (uint32_t cycle = 0; cycle < 5000; ++cycle) {
    Hkey key;
    ASSERT_EQ(registry.CreateKey(HKEY_CURRENT_USER, u"Software\\Cycled", KEY_ALL_ACCESS, key),
              ERROR_SUCCESS);
    ASSERT_EQ(registry.SetValue(key, u"cycle", REG_DWORD,
                                reinterpret_cast<const uint8_t*>(&cycle), sizeof cycle),
              ERROR_SUCCESS);
    ASSERT_EQ(registry.CloseKey(key), ERROR_SUCCESS);
    ASSERT_EQ(registry.OpenKeyCount(), 0u) << "cycle " << cycle;
    Hkey check;
    ASSERT_EQ(registry.OpenKey(HKEY_CURRENT_USER, u"Software\\Cycled", KEY_READ, check),
              ERROR_SUCCESS);
    uint32_t read = 0, size = sizeof read;
    ASSERT_EQ(registry.QueryValue(check, u"cycle", nullptr, reinterpret_cast<uint8_t*>(&read),
                                  &size),
              ERROR_SUCCESS);
    ASSERT_EQ(read, cycle);
    ASSERT_EQ(registry.CloseKey(check), ERROR_SUCCESS);
  }
  EXPECT_EQ(ValuesBelowLocalMachine(sink.last), 0) << sink.last;
  EXPECT_EQ(registry.QueryValue(HKEY_LOCAL_MACHINE, u"cycle", nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
}

TEST(RegistryTest, AShortBufferGetsMoreDataAndTheSizeNeeded) {
  Registry registry;
  Hkey key;
  ASSERT_EQ(registry.CreateKey(HKEY_CURRENT_USER, u"K", KEY_ALL_ACCESS, key), ERROR_SUCCESS);
  const std::vector<uint8_t> text = Utf16Bytes(u"hello");
  ASSERT_EQ(registry.SetValue(key, u"s", REG_SZ, text.data(), static_cast<uint32_t>(text.size())),
            ERROR_SUCCESS);
  uint8_t small[4] = {9, 9, 9, 9};
  uint32_t size = sizeof small, type = 0;
  EXPECT_EQ(registry.QueryValue(key, u"s", &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(small[0], 9);  // not written
  size = 0;
  EXPECT_EQ(registry.QueryValue(key, u"s", nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(registry.QueryValue(key, u"missing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(registry.DeleteValue(key, u"S"), ERROR_SUCCESS);
  EXPECT_EQ(registry.QueryValue(key, u"s", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryTest, SurvivesAReloadWithAnyUtf16AndEveryType) {
  RecordingSink sink;
  Registry registry(&sink);
  Hkey key;
  ASSERT_EQ(
      registry.CreateKey(HKEY_CURRENT_USER, u"Software\\Orvex\\OrvexScryvaNove.25\\RecentFiles",
                         KEY_ALL_ACCESS, key),
      ERROR_SUCCESS);
  // A lone surrogate, quotes, backslashes, a line feed, non-Latin text and a pair.
  const std::u16string odd =
      std::u16string(u"a\"b\\c\nd\u00e9\u4e2d") + char16_t{0xD800} + u"\U0001F600";
  const std::vector<uint8_t> odd_bytes = Utf16Bytes(odd);
  registry.SetValue(key, u"0", REG_SZ, odd_bytes.data(), static_cast<uint32_t>(odd_bytes.size()));
  const uint32_t dword = 0x40C;
  registry.SetValue(key, u"LanguageOverride", REG_DWORD, reinterpret_cast<const uint8_t*>(&dword),
                    4);
  const uint8_t blob[3] = {0, 0xFF, 7};
  registry.SetValue(key, u"Blob", REG_BINARY, blob, 3);
  registry.SetValue(key, u"Short", REG_DWORD, blob, 2);  // a DWORD of two bytes stays two bytes
  registry.SetValue(key, u"Name \u00fc", REG_SZ, nullptr, 0);
  registry.CloseKey(key);
  ASSERT_GT(sink.saves, 0);
  EXPECT_EQ(sink.last, registry.Serialize());

  Registry reloaded;
  EXPECT_EQ(reloaded.Load(sink.last), 0u);
  EXPECT_EQ(reloaded.Serialize(), sink.last);
  ASSERT_EQ(reloaded.OpenKey(HKEY_CURRENT_USER, u"software\\orvex\\OrvexScryvaNove.25\\recentfiles",
                             KEY_READ, key),
            ERROR_SUCCESS);
  std::vector<uint8_t> back(64);
  uint32_t size = static_cast<uint32_t>(back.size()), type = 0;
  ASSERT_EQ(reloaded.QueryValue(key, u"0", &type, back.data(), &size), ERROR_SUCCESS);
  back.resize(size);
  EXPECT_EQ(back, odd_bytes);
  size = 4;
  uint8_t two[4] = {};
  ASSERT_EQ(reloaded.QueryValue(key, u"Short", &type, two, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(type, REG_DWORD);
  size = 0;
  // Case folds only ASCII letters, so the u-umlaut must match exactly.
  EXPECT_EQ(reloaded.QueryValue(key, u"NAME \u00fc", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
}

TEST(RegistryTest, DamagedLinesAreSkippedAndTheRestLoads) {
  Registry registry;
  const std::string text =
      "# comment\n"
      "[\"HKEY_CURRENT_USER\\\\A\"]\n"
      "\"good\"=dword:0000002A\n"
      "\"bad\"=dword:zz\n"
      "\"unterminated=sz:\"x\"\n"
      "garbage\n"
      "[\"HKEY_NOWHERE\\\\B\"]\n"
      "\"lost\"=dword:00000001\n"
      "[\"HKEY_CURRENT_USER\\\\A\"]\n"
      "\"text\"=sz:\"caf\xC3\xA9\"\n"
      "\"bytes\"=hex(3):01,0\n"
      "\"utf8\"=sz:\"\xC3\x28\"\n";
  EXPECT_EQ(registry.Load(text), 7u);
  Hkey key;
  ASSERT_EQ(registry.OpenKey(HKEY_CURRENT_USER, u"A", KEY_READ, key), ERROR_SUCCESS);
  uint32_t value = 0, size = 4;
  EXPECT_EQ(registry.QueryValue(key, u"good", nullptr, reinterpret_cast<uint8_t*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 42u);
  char16_t text_back[8] = {};
  size = sizeof text_back;
  EXPECT_EQ(
      registry.QueryValue(key, u"text", nullptr, reinterpret_cast<uint8_t*>(text_back), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text_back, size / 2), u"caf\u00e9");
  EXPECT_EQ(registry.QueryValue(key, u"lost", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(registry.QueryValue(key, u"bytes", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryTest, TheSettingsFileIsWrittenWholeUnderTheConfigFolder) {
  const std::string dir = ::testing::TempDir() + "scryva_registry_" + std::to_string(::getpid());
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  const std::string path = SettingsFilePath();
  EXPECT_EQ(path, dir + "/orvex-scryva/registry");
  ASSERT_TRUE(WriteFileAtomically(path, "first\n"));
  ASSERT_TRUE(WriteFileAtomically(path, "second\n"));
  EXPECT_EQ(ReadWholeFile(path), std::optional<std::string>("second\n"));
  // A store over the file: every change rewrites it, and a new store loads it back.
  SettingsFile file(path);
  {
    Registry registry(&file);
    Hkey key;
    ASSERT_EQ(registry.CreateKey(HKEY_CURRENT_USER, u"Software\\Orvex", KEY_ALL_ACCESS, key),
              ERROR_SUCCESS);
    const uint32_t value = 0x816;
    registry.SetValue(key, u"LanguageOverride", REG_DWORD, reinterpret_cast<const uint8_t*>(&value),
                      4);
    registry.CloseKey(key);
  }
  Registry reloaded;
  ASSERT_TRUE(file.Read().has_value());
  EXPECT_EQ(reloaded.Load(*file.Read()), 0u);
  Hkey key;
  uint32_t value = 0, size = 4;
  ASSERT_EQ(reloaded.OpenKey(HKEY_CURRENT_USER, u"software\\orvex", KEY_READ, key), ERROR_SUCCESS);
  EXPECT_EQ(reloaded.QueryValue(key, u"LanguageOverride", nullptr,
                                reinterpret_cast<uint8_t*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 0x816u);
  // No temporary file is left beside it.
  EXPECT_FALSE(ReadWholeFile(path + ".tmp" + std::to_string(::getpid())).has_value());
  ::unlink(path.c_str());
  ::rmdir((dir + "/orvex-scryva").c_str());
  ::rmdir(dir.c_str());
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(ReadWholeFile(path).has_value());
}

}  // namespace
}  // namespace scryva::ui
