// The start path from a command line, and from a second start's hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/ui/messages.h"

namespace scryva::app {
namespace {

std::u16string Parsed(const char16_t* line) {
  HostString path;
  ParseCommandLine(line, path);
  return path.Characters();
}

TEST(ParseCommandLine, TakesTheLastArgumentWithoutItsQuotes) {
  const struct {
    const char16_t* line;
    const char16_t* path;
  } cases[] = {
      {u"", u""},
      {nullptr, u""},
      {u"    ", u""},
      {u"/a/b.pdf", u"/a/b.pdf"},
      {u"\"/my docs/b.pdf\"", u"/my docs/b.pdf"},
      {u"/first.pdf /second.pdf", u"/second.pdf"},
      {u"  /first.pdf   \"/x y.pdf\"  ", u"/x y.pdf"},
      // Quoting carries on across arguments: an open quote swallows the rest.
      {u"\"/a b /c", u"/a b /c"},
      {u"/a\"b c\"d", u"/ab cd"},
      // Only the blank separates: a TAB is part of the argument.
      {u"/a\t/b", u"/a\t/b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parsed(c.line), c.path) << (c.line ? std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)) : "null");
  }
}

// The bytes a hand-over carries, as the sender lays them out.
std::vector<uint8_t> Bytes(std::u16string_view text, bool terminator = true) {
  std::vector<uint8_t> bytes(text.size() * 2 + (terminator ? 2 : 0), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

struct HandOver {
  bool taken;
  std::u16string path;
};

HandOver Read(uintptr_t wParam, const std::vector<uint8_t>& bytes, uint32_t size) {
  ui::CopyDataStruct data;
  data.cbData = size;
  data.lpData = bytes.empty() ? nullptr : bytes.data();
  HostString path;
  path.AssignText(u"unchanged");
  const bool taken = ReadHandOverPath(wParam, &data, path);
  return {taken, path.Characters()};
}

TEST(ReadHandOverPath, TakesOnlyWholeTerminatedTextAndTrimsIt) {
  const std::vector<uint8_t> good = Bytes(u"\"/my docs/a.pdf\"\t\t ");
  const auto size = static_cast<uint32_t>(good.size());
  HandOver h = Read(0, good, size);
  EXPECT_TRUE(h.taken);
  EXPECT_EQ(h.path, u"/my docs/a.pdf");
  // Leading blanks and TABs go too; text after the first terminator is ignored.
  std::vector<uint8_t> inner = Bytes(u" \t/b.pdf");
  const std::vector<uint8_t> tail = Bytes(u"/c.pdf");
  inner.insert(inner.end(), tail.begin(), tail.end());
  h = Read(0, inner, static_cast<uint32_t>(inner.size()));
  EXPECT_TRUE(h.taken);
  EXPECT_EQ(h.path, u"/b.pdf");
  // Nothing but blanks: taken, empty.
  h = Read(0, Bytes(u"  "), 6);
  EXPECT_TRUE(h.taken);
  EXPECT_EQ(h.path, u"");

  const struct {
    const char* what;
    uintptr_t wParam;
    std::vector<uint8_t> bytes;
    uint32_t size;
  } refused[] = {
      {"a sender window", 1, good, size},
      {"no data", 0, {}, 0},
      {"one byte", 0, {0}, 1},
      {"an odd size", 0, good, size - 1},
      {"no terminator", 0, Bytes(u"/a.pdf", false), 12},
      {"a single 0 byte at the end", 0, {'a', 0, 'b', 0, 'c', 0}, 6},
  };
  for (const auto& r : refused) {
    h = Read(r.wParam, r.bytes, r.size);
    EXPECT_FALSE(h.taken) << r.what;
    EXPECT_EQ(h.path, u"unchanged") << r.what;
  }
  EXPECT_FALSE([] {
    HostString path;
    return ReadHandOverPath(0, nullptr, path);
  }());
}

}  // namespace
}  // namespace scryva::app
