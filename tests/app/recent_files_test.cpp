#include "app/recent_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell_settings.h"
#include "platform/ui/registry.h"

namespace scryva::app {
namespace {

// A folder of existing files f0 .. f14 for one test.
class RecentFilesTest : public ::testing::Test {
 protected:
  RecentFilesTest() : dir_(::testing::TempDir() + "scryva_recent_" + std::to_string(::getpid())) {
    ::mkdir(dir_.c_str(), 0700);
    for (int i = 0; i < 15; ++i) Touch(Path(i));
  }
  ~RecentFilesTest() override {
    for (int i = 0; i < 15; ++i) ::unlink(Path(i).c_str());
    for (const std::string& extra : extras_) ::unlink(extra.c_str());
    ::rmdir(dir_.c_str());
  }
  std::string Path(int i) const { return dir_ + "/f" + std::to_string(i) + ".pdf"; }
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  void Touch(const std::string& path) { ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)); }

  // The list as the host reads it: entry texts, empty for free or stale places.
  std::vector<std::u16string> List() {
    std::vector<std::u16string> out;
    for (int i = 0; i < kRecentFileCount; ++i) out.emplace_back(recent_.Get(i));
    return out;
  }
  void Fill(int count) {
    for (int i = count - 1; i >= 0; --i) recent_.Add(Wide(Path(i)).c_str());
  }

  std::string dir_;
  std::vector<std::string> extras_;
  ui::Registry registry_;
  RecentFiles recent_{registry_};
};

TEST_F(RecentFilesTest, AnEntryAddedAgainMovesToTheFront) {
  Fill(10);
  ASSERT_EQ(List()[3], Wide(Path(3)));
  recent_.Add(Wide(Path(3)).c_str());
  const std::vector<std::u16string> list = List();
  EXPECT_EQ(list[0], Wide(Path(3)));
  EXPECT_EQ(list[1], Wide(Path(0)));
  EXPECT_EQ(list[3], Wide(Path(2)));
  for (int i = 4; i < 10; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], Wide(Path(i)));
}

TEST_F(RecentFilesTest, ANewPathDropsTheTenthOfAFullList) {
  Fill(10);
  recent_.Add(Wide(Path(12)).c_str());
  const std::vector<std::u16string> list = List();
  EXPECT_EQ(list[0], Wide(Path(12)));
  for (int i = 1; i < 10; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], Wide(Path(i - 1)));
}

TEST_F(RecentFilesTest, AStaleEntryIsTheFirstPlaceOverwritten) {
  Fill(10);
  ::unlink(Path(2).c_str());
  EXPECT_EQ(List()[2], u"");  // reads empty while its file is gone
  recent_.Add(Wide(Path(12)).c_str());
  const std::vector<std::u16string> list = List();
  EXPECT_EQ(list[0], Wide(Path(12)));
  EXPECT_EQ(list[1], Wide(Path(0)));
  EXPECT_EQ(list[2], Wide(Path(1)));
  for (int i = 3; i < 10; ++i) EXPECT_EQ(list[static_cast<size_t>(i)], Wide(Path(i)));
}

// A long session of opens, some of files already listed: after each the list is the files
// last opened, newest first, every entry moved down by one and none lost; nothing is ever
// written beside the user's settings.
TEST_F(RecentFilesTest, ManyOpensKeepEveryEntryOfTheChain) {
  std::vector<std::u16string> expected;
  for (int open = 0; open < 200; ++open) {
    const std::u16string path = Wide(Path((open * 7) % 15));
    recent_.Add(path.c_str());
    expected.erase(std::remove(expected.begin(), expected.end(), path), expected.end());
    expected.insert(expected.begin(), path);
    if (expected.size() > static_cast<size_t>(kRecentFileCount)) expected.pop_back();
    std::vector<std::u16string> shown = expected;
    shown.resize(kRecentFileCount);  // free places read empty
    ASSERT_EQ(List(), shown) << "after open " << open;
    ASSERT_EQ(registry_.OpenKeyCount(), 0u) << "after open " << open;
  }
  for (int i = 0; i < kRecentFileCount; ++i) {
    const std::u16string name(1, static_cast<char16_t>(u'0' + i));
    EXPECT_EQ(registry_.QueryValue(ui::HKEY_LOCAL_MACHINE, name, nullptr, nullptr, nullptr),
              ui::ERROR_FILE_NOT_FOUND);
  }
}

TEST_F(RecentFilesTest, TheComparisonKeepsLetterCase) {
  const std::string upper = dir_ + "/F0.pdf";
  Touch(upper);
  extras_.push_back(upper);
  recent_.Add(Wide(Path(0)).c_str());
  recent_.Add(Wide(upper).c_str());
  EXPECT_EQ(List()[0], Wide(upper));
  EXPECT_EQ(List()[1], Wide(Path(0)));
}

TEST_F(RecentFilesTest, ALongPathIsReadWholeNotCutToAnotherFile) {
  // A path of more than 259 units whose first 259 units name another existing file: read
  // whole, it names a missing file and the entry reads empty.
  std::string prefix = dir_ + "/";
  while (prefix.size() < 259) prefix += "d";
  prefix.resize(259);
  Touch(prefix);
  extras_.push_back(prefix);
  const std::string longer = prefix + "-missing.pdf";
  WriteRecentFile(registry_, 0, [&] {
    HostString s;
    const std::u16string wide = Wide(longer);
    s.Assign(wide.data(), static_cast<int32_t>(wide.size()));
    return s;
  }());
  EXPECT_EQ(List()[0], u"");
  Touch(longer);
  extras_.push_back(longer);
  EXPECT_EQ(List()[0], Wide(longer));
}

TEST_F(RecentFilesTest, EntriesOfAnotherTypeReadEmpty) {
  Fill(1);
  ui::Hkey key;
  ASSERT_EQ(registry_.OpenKey(ui::HKEY_CURRENT_USER, kRecentFilesKeyPath, ui::KEY_ALL_ACCESS, key),
            ui::ERROR_SUCCESS);
  const uint32_t number = 7;
  registry_.SetValue(key, u"0", ui::REG_DWORD, reinterpret_cast<const uint8_t*>(&number), 4);
  registry_.CloseKey(key);
  EXPECT_EQ(List()[0], u"");
  EXPECT_EQ(registry_.OpenKeyCount(), 0u);
}

}  // namespace
}  // namespace scryva::app
