#include "platform/ui/file_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace scryva::ui {
namespace {

TEST(FileSearchTest, ListsNamesWithAttributesAndLeavesOutNamesThatAreNotUtf8) {
  const std::string dir = ::testing::TempDir() + "scryva_search_" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string files[] = {dir + "/a.pdf", dir + "/.hidden", dir + "/caf\xC3\xA9.pdf",
                               dir + "/bad\xFF.pdf"};
  for (const std::string& f : files) ::close(::open(f.c_str(), O_CREAT | O_WRONLY, 0600));
  ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
  const std::u16string wide(dir.begin(), dir.end());
  const auto listing = ListFolder(wide);
  ASSERT_TRUE(listing.has_value());
  ASSERT_EQ(listing->size(), 4u);
  EXPECT_EQ((*listing)[0].name, u".hidden");
  EXPECT_EQ((*listing)[0].data.attributes & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ((*listing)[1].name, u"a.pdf");
  EXPECT_EQ((*listing)[1].data.attributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ((*listing)[2].name, u"caf\u00e9.pdf");
  EXPECT_EQ((*listing)[3].name, u"sub");
  EXPECT_EQ((*listing)[3].data.attributes, FILE_ATTRIBUTE_DIRECTORY);
  for (const FoundFile& f : *listing) EXPECT_EQ(f.data.attributes & FILE_ATTRIBUTE_SYSTEM, 0u);
  EXPECT_TRUE(GetFileAttributes(wide + u"/a.pdf").has_value());
  EXPECT_FALSE(GetFileAttributes(wide + u"/missing.pdf").has_value());
  EXPECT_FALSE(GetFileAttributes(std::u16string(1, char16_t{0xD800})).has_value());
  for (const std::string& f : files) ::unlink(f.c_str());
  ::rmdir((dir + "/sub").c_str());
  ::rmdir(dir.c_str());
}

TEST(FileSearchTest, LinksAreFollowedAndOnlyRegularFilesCountAsRegular) {
  const std::string dir = ::testing::TempDir() + "scryva_kinds_" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ::close(::open((dir + "/file.pdf").c_str(), O_CREAT | O_WRONLY, 0600));
  ASSERT_EQ(::mkfifo((dir + "/pipe.pdf").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir + "/file.pdf").c_str(), (dir + "/link.pdf").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/sub").c_str(), (dir + "/link to sub").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/gone").c_str(), (dir + "/dangling.pdf").c_str()), 0);
  const std::u16string wide(dir.begin(), dir.end());
  const auto listing = ListFolder(wide);
  ASSERT_TRUE(listing.has_value());
  std::vector<std::u16string> names;
  for (const FoundFile& f : *listing) names.push_back(f.name);
  // The dangling link cannot be looked at: it is left out.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"file.pdf", u"link to sub", u"link.pdf",
                                                 u"pipe.pdf", u"sub"}));
  const auto folder_data = GetFileAttributes(wide);
  ASSERT_TRUE(folder_data.has_value());
  for (const FoundFile& f : *listing) {
    const bool folder = f.name == u"sub" || f.name == u"link to sub";
    EXPECT_EQ((f.data.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, folder) << f.data.attributes;
    EXPECT_EQ(f.data.regular, f.name == u"file.pdf" || f.name == u"link.pdf");
    EXPECT_EQ(f.data.device, folder_data->device);
  }
  // A walk stops where its taker says.
  int taken = 0;
  EXPECT_TRUE(ForEachInFolder(wide, [&](FoundFile&&) { return ++taken < 2; }));
  EXPECT_EQ(taken, 2);
  EXPECT_FALSE(ForEachInFolder(wide + u"/pipe.pdf", [](FoundFile&&) { return true; }));
  for (const char* name : {"/file.pdf", "/pipe.pdf", "/link.pdf", "/link to sub", "/dangling.pdf"})
    ::unlink((dir + name).c_str());
  ::rmdir((dir + "/sub").c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace scryva::ui
