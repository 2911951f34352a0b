#include "app/host_string.h"

#include <gtest/gtest.h>

#include <string>

namespace scryva::app {
namespace {

std::u16string Text(const HostString& s) {
  EXPECT_EQ(s.Characters()[s.Length()], 0);
  return std::u16string(s.Characters(), static_cast<size_t>(s.Length()));
}

HostString Make(std::u16string_view text) {
  HostString s;
  s.Assign(text.data(), static_cast<int32_t>(text.size()));
  return s;
}

TEST(HostStringTest, AFreshStringIsEmptyAndTerminated) {
  HostString s;
  ASSERT_NE(s.Characters(), nullptr);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Characters()[0], 0);
  s.AssignText(nullptr);
  EXPECT_EQ(Text(s), u"");
}

struct SubstringCase {
  int32_t start;
  int32_t count;
  std::u16string expected;
};

TEST(HostStringTest, SubstringCutsStartAndCount) {
  const HostString abcdef = Make(u"abcdef");
  for (const SubstringCase& c :
       {SubstringCase{-5, 3, u"abc"}, SubstringCase{6, 3, u""}, SubstringCase{2, -1, u"cdef"},
        SubstringCase{4, 10, u"ef"}, SubstringCase{0, 0, u""}, SubstringCase{100, -1, u""},
        SubstringCase{1, 2, u"bc"}}) {
    HostString out = Make(u"old");
    abcdef.Substring(c.start, c.count, out);
    EXPECT_EQ(Text(out), c.expected) << c.start << " " << c.count;
  }
  // Into itself: the source is read before the old array goes.
  HostString self = Make(u"abcdef");
  self.Substring(2, 3, self);
  EXPECT_EQ(Text(self), u"cde");
}

struct FindCase {
  char16_t unit;
  int32_t from;
  int32_t expected;
};

TEST(HostStringTest, FindFromANegativeIndexStartsAtZero) {
  const HostString s = Make(u"a.b.pdf");
  for (const FindCase& c :
       {FindCase{u'.', -3, 1}, FindCase{u'a', -1, 0}, FindCase{u'.', 2, 3}, FindCase{u'.', 7, -1},
        FindCase{u'.', 100, -1}, FindCase{u'x', 0, -1}}) {
    EXPECT_EQ(s.Find(c.unit, c.from), c.expected) << c.from;
  }
  EXPECT_EQ(s.FindLast(u'.'), 3);
  EXPECT_EQ(s.FindLast(u'z'), -1);
}

TEST(HostStringTest, ExtensionRemoveAllAndCase) {
  HostString out = Make(u"kept");
  EXPECT_TRUE(Make(u"a.b.pdf").Extension(out));
  EXPECT_EQ(Text(out), u"pdf");
  out = Make(u"kept");
  EXPECT_FALSE(Make(u"nodot").Extension(out));
  EXPECT_EQ(Text(out), u"kept");
  HostString quoted = Make(u"\"My Docs\"");
  ASSERT_EQ(quoted.Length(), 9);
  quoted.RemoveAll(u'"');
  EXPECT_EQ(Text(quoted), u"My Docs");
  EXPECT_EQ(quoted.Length(), 7);
  quoted.RemoveAll(0);
  EXPECT_EQ(quoted.Length(), 7);
  HostString mixed = Make(u"aZ\u00e9z1");
  mixed.UpperAscii();
  EXPECT_EQ(Text(mixed), u"AZ\u00e9Z1");
  HostString with_nul = Make(std::u16string_view(u"ab\0cd", 5));
  with_nul.TrimAtNul();
  EXPECT_EQ(with_nul.Length(), 2);
}

TEST(HostStringTest, AppendCopyAndEquality) {
  HostString s = Make(u"ab");
  s.Append(u"cd", 2);
  s.Append(u"zz", 0);
  EXPECT_EQ(Text(s), u"abcd");
  s.Append(s.Characters(), s.Length());  // from its own array
  EXPECT_EQ(Text(s), u"abcdabcd");
  HostString copy(s);
  EXPECT_TRUE(copy.Equals(s));
  EXPECT_NE(copy.Characters(), s.Characters());
  copy.Copy(copy);
  EXPECT_EQ(Text(copy), u"abcdabcd");
  EXPECT_FALSE(Make(u"File.pdf").Equals(Make(u"file.pdf")));
  EXPECT_TRUE(TextEquals(u"abc", u"abc"));
  EXPECT_FALSE(TextEquals(u"abc", u"abcd"));
  EXPECT_TRUE(TextEquals(nullptr, u""));
}

TEST(HostStringTest, AFailedAllocationKeepsTheOldValue) {
  HostString s = Make(u"keep");
  EXPECT_EQ(s.Resize(kMaxHostStringUnits + 1), nullptr);
  EXPECT_EQ(Text(s), u"keep");
  const std::u16string big(16, u'x');
  HostString grown = Make(u"keep");
  // Appending past the limit fails as an allocation would.
  HostString huge;
  ASSERT_NE(huge.Resize(kMaxHostStringUnits - 4), nullptr);
  huge.Append(big.data(), static_cast<int32_t>(big.size()));
  EXPECT_EQ(huge.Length(), kMaxHostStringUnits - 4);
  char16_t* fresh = grown.Resize(3);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(grown.Length(), 3);
  EXPECT_EQ(fresh[3], 0);
}

}  // namespace
}  // namespace scryva::app
