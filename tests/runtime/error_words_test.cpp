#include "runtime/error_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace scryva {
namespace {

// A report line names its error in words before the record: each runtime code has its own.
TEST(ErrorWordsTest, EveryRuntimeCodeHasWordsOfItsOwn) {
  std::set<std::string> words;
  for (int32_t code = kOutOfMemory; code <= kStackTooLarge; ++code) {
    const std::string text = ErrorWords(RuntimeError(code));
    EXPECT_NE(text, "failed") << code;
    EXPECT_TRUE(words.insert(text).second) << text;
  }
  EXPECT_STREQ(ErrorWords(RuntimeError(kMalformed)), "malformed data");
}

TEST(ErrorWordsTest, WhatHasNoWordsOfItsOwnFailed) {
  const struct {
    ErrorRecord error;
    const char* words;
  } cases[] = {
      {RuntimeError(99), "failed"},
      {ErrorRecord{"some_decoder", 2, 0}, "failed"},
      {ErrorRecord{kViewerDomain, 3, 1}, "superseded"},
      {ErrorRecord{kViewerDomain, 7, 1}, "failed"},
      {ErrorRecord{kDataIoDomain, 0, 0}, "data not yet available"},
      {ErrorRecord{kTextExtractDomain, 0, 0}, "text capture stopped"},
      {ErrorRecord{kTextExtractDomain, 1, 0}, "failed"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ErrorWords(c.error), c.words) << c.error.domain << " " << c.error.code;
  }
}

}  // namespace
}  // namespace scryva
