#include "viewer/session/open_failure.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace scryva {
namespace {

// A file that did not open is named by what its path is; running out of memory on the way
// is told as that, whatever the path.
TEST(OpenFailureTest, AFileThatDidNotOpenIsNamedByItsPath) {
  const ErrorRecord unopened = RuntimeError(kOutOfRange);
  EXPECT_EQ(ClassifyFileOpenError(unopened, u"/nonexistent/scryva/file.pdf"),
            OpenFailure::kNotFound);
  EXPECT_EQ(ClassifyFileOpenError(unopened, u"/tmp"), OpenFailure::kNotPdf);
  EXPECT_EQ(ClassifyFileOpenError(unopened, u"/dev/null"), OpenFailure::kNotPdf);
  EXPECT_EQ(ClassifyFileOpenError(RuntimeError(kOutOfMemory), u"/nonexistent/scryva/file.pdf"),
            OpenFailure::kOutOfMemory);
  EXPECT_EQ(ClassifyFileOpenError(RuntimeError(kOutOfMemory), u"/tmp"), OpenFailure::kOutOfMemory);
}

// Scripts tell the kinds apart by their words alone.
TEST(OpenFailureTest, EveryKindHasWordsOfItsOwn) {
  std::set<std::string> words;
  for (int kind = 0; kind <= static_cast<int>(OpenFailure::kOutOfMemory); ++kind) {
    const std::string text = OpenFailureText(static_cast<OpenFailure>(kind));
    EXPECT_FALSE(text.empty()) << kind;
    EXPECT_TRUE(words.insert(text).second) << text;
  }
}

}  // namespace
}  // namespace scryva
