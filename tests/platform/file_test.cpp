#include "platform/file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The errno answers root never meets (a refused file) are judged without the system.
TEST(PathDiagnosisTest, JudgesTheSystemsAnswers) {
  const struct {
    const char* what;
    PathAnswers answers;
    PathState state;
  } cases[] = {
      {"a readable file", {0, true, 0}, PathState::kReadable},
      {"nothing there", {ENOENT, false, 0}, PathState::kMissing},
      {"a file on the way", {ENOTDIR, false, 0}, PathState::kMissing},
      {"a name too long", {ENAMETOOLONG, false, 0}, PathState::kMissing},
      {"a loop of links", {ELOOP, false, 0}, PathState::kMissing},
      {"an unsearchable folder on the way", {EACCES, false, 0}, PathState::kPermissionDenied},
      {"a folder, pipe or device", {0, false, 0}, PathState::kNotAFile},
      {"a file without read permission", {0, true, EACCES}, PathState::kPermissionDenied},
      {"a file a security policy refuses", {0, true, EPERM}, PathState::kPermissionDenied},
      {"a file gone since stat", {0, true, ENOENT}, PathState::kMissing},
      // Too many files open: the path itself is fine.
      {"a file when no descriptor is left", {0, true, EMFILE}, PathState::kReadable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgePathAnswers(c.answers), c.state) << c.what;
  }
}

TEST(PathDiagnosisTest, AsksTheSystemAboutRealPaths) {
  char folder[] = "/tmp/scryva_diagnosis_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string base = folder;
  const std::string pipe = base + "/pipe.pdf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testing::TempFile empty("diagnosis_empty");
  testing::TempFile file("diagnosis_file", "%PDF-1.4\n");
  const auto utf16 = [](const std::string& path) { return std::u16string(path.begin(), path.end()); };
  const struct {
    std::u16string path;
    PathState state;
  } cases[] = {
      {utf16(base + "/missing.pdf"), PathState::kMissing},
      {utf16(base + "/missing/file.pdf"), PathState::kMissing},
      {utf16(file.Path() + "/file.pdf"), PathState::kMissing},
      {std::u16string(1, u'\xD83D') + u".pdf", PathState::kMissing},  // not valid UTF-16
      {utf16(base), PathState::kNotAFile},
      {utf16(pipe), PathState::kNotAFile},  // and no wait for a writer
      {u"/dev/null", PathState::kNotAFile},
      {empty.Utf16Path(), PathState::kReadable},
      {file.Utf16Path(), PathState::kReadable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DiagnosePath(c.path), c.state) << std::string(c.path.begin(), c.path.end());
  }
  ::unlink(pipe.c_str());
  ::rmdir(folder);
}

TEST(PathDiagnosisTest, AFileWithoutReadPermissionIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  testing::TempFile file("diagnosis_refused", "%PDF-1.4\n");
  ASSERT_EQ(::chmod(file.Path().c_str(), 0), 0);
  EXPECT_EQ(DiagnosePath(file.Utf16Path()), PathState::kPermissionDenied);
  ReadOnlyFile opened;
  EXPECT_FALSE(opened.Open(file.Utf16Path()));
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
