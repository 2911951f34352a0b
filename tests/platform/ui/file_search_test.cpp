#include "platform/ui/file_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

}  // namespace
}  // namespace scryva::ui
