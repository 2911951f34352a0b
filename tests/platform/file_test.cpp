#include "platform/file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>

#include "tests/support/temp_file.h"

namespace scryva::platform {
namespace {

struct PathCase {
  std::u16string utf16;
  bool valid;
  std::string utf8;
};
// Named by its UTF-8 side: the default printer would dump the record's bytes, padding
// included, which the memory checker reports as uninitialised.
void PrintTo(const PathCase& c, std::ostream* out) { *out << (c.valid ? c.utf8 : "(invalid)"); }

class FilePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FilePathTest, ConvertsUtf16PathsToUtf8) {
  const PathCase& c = GetParam();
  char out[64];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(Utf16PathToUtf8(c.utf16, out, sizeof out), c.valid);
  if (c.valid) {
    EXPECT_EQ(std::string(out), c.utf8);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FilePathTest,
    ::testing::Values(PathCase{u"/tmp/a.pdf", true, "/tmp/a.pdf"},
                      PathCase{u"", true, ""},
                      PathCase{u"caf\u00e9", true, "caf\xC3\xA9"},
                      PathCase{u"\u20ac", true, "\xE2\x82\xAC"},
                      // A supplementary character from its surrogate pair.
                      PathCase{u"\U0001F600", true, "\xF0\x9F\x98\x80"},
                      PathCase{std::u16string(1, u'\xD83D') + u"x", false, ""},
                      PathCase{std::u16string(1, u'\xDE00'), false, ""},
                      PathCase{std::u16string(1, u'\xD83D'), false, ""},
                      PathCase{std::u16string(u"a\0b", 3), false, ""},
                      // 63 bytes and the NUL fit in 64; 64 bytes do not.
                      PathCase{std::u16string(63, u'a'), true, std::string(63, 'a')},
                      PathCase{std::u16string(64, u'a'), false, ""},
                      PathCase{std::u16string(31, u'\u00e9') + u"a", true,
                               [] {
                                 std::string s;
                                 for (int i = 0; i < 31; ++i) s += "\xC3\xA9";
                                 return s + "a";
                               }()},
                      PathCase{std::u16string(32, u'\u00e9'), false, ""}));

TEST(FileTest, ReadsAtOffsetsUpToTheEnd) {
  testing::TempFile temp("read_at", "0123456789");
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open(temp.Utf16Path()));
  EXPECT_EQ(file.Size(), 10u);
  char buffer[16] = {};
  EXPECT_EQ(file.ReadAt(3, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // A read that passes the end gets what is there; at or past the end nothing.
  EXPECT_EQ(file.ReadAt(8, buffer, 16), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(file.ReadAt(10, buffer, 16), 0u);
  EXPECT_EQ(file.ReadAt(UINT64_MAX - 3, buffer, 16), 0u);
}

TEST(FileTest, RefusesWhatCannotBeReadAsAFile) {
  ReadOnlyFile file;
  EXPECT_FALSE(file.Open(u"/nonexistent/scryva/file.pdf"));
  EXPECT_FALSE(file.Open(u"/tmp"));  // a directory
  EXPECT_FALSE(file.Open(u"/dev/null"));  // a device
  EXPECT_FALSE(file.IsOpen());
  char byte;
  EXPECT_FALSE(file.ReadAt(0, &byte, 1).has_value());
  EXPECT_FALSE(file.Size().has_value());
}

// Opening a named pipe that nobody writes to would wait for a writer for ever.
TEST(FileTest, RefusesANamedPipeWithoutWaitingForAWriter) {
  char folder[] = "/tmp/scryva_fifo_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/pipe.pdf";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ReadOnlyFile file;
  EXPECT_FALSE(file.Open(std::u16string(path.begin(), path.end())));
  EXPECT_FALSE(file.IsOpen());
  ::unlink(path.c_str());
  ::rmdir(folder);
}

TEST(FileTest, ReadsASparseFileBeyondFourGigabytes) {
  testing::TempFile temp("sparse_5g");
  const uint64_t marker = (uint64_t{1} << 32) + 7;
  ASSERT_TRUE(temp.Truncate(uint64_t{5} << 30));
  ASSERT_TRUE(temp.WriteAt(marker, "far"));
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open(temp.Utf16Path()));
  EXPECT_EQ(file.Size(), uint64_t{5} << 30);
  char buffer[5] = {};
  EXPECT_EQ(file.ReadAt(marker - 1, buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), std::string("\0far\0", 5));
}

}  // namespace
}  // namespace scryva::platform
