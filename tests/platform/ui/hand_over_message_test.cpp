// The hand-over's framing, fed whole and a byte at a time.
#include "platform/ui/backends/desktop/hand_over_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scryva::ui {
namespace {

using State = HandOverReader::State;

HandOverReader::State FeedBytewise(HandOverReader& reader, const std::vector<uint8_t>& bytes) {
  for (const uint8_t byte : bytes) reader.Feed(&byte, 1);
  return reader.Current();
}

TEST(HandOverMessageTest, ARoundTripWholeOrByteByByte) {
  for (const std::string& text : {std::string(), std::string("\"/tmp/a.pdf\""),
                                 std::string(kMaxHandOverBytes, 'x')}) {
    const std::vector<uint8_t> message = EncodeHandOver(text.data(), text.size());
    ASSERT_EQ(message.size(), kHandOverHeaderBytes + text.size());
    HandOverReader whole, bytewise;
    EXPECT_EQ(whole.Feed(message.data(), message.size()), State::kComplete);
    EXPECT_EQ(FeedBytewise(bytewise, message), State::kComplete);
    EXPECT_EQ(std::string(whole.Data().begin(), whole.Data().end()), text);
    EXPECT_EQ(bytewise.Data(), whole.Data());
  }
  EXPECT_TRUE(EncodeHandOver(std::string(kMaxHandOverBytes + 1, 'x').data(),
                             kMaxHandOverBytes + 1).empty());
}

TEST(HandOverMessageTest, RefusesWhatIsNotOneOfOurMessages) {
  std::vector<uint8_t> good = EncodeHandOver("ab", 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    State state;
  };
  std::vector<uint8_t> wrong_magic = good;
  wrong_magic[0] = 'X';
  std::vector<uint8_t> too_long = good;
  too_long[6] = 0x01;  // 65538 bytes
  std::vector<uint8_t> trailing = good;
  trailing.push_back('!');
  std::vector<uint8_t> short_of_data(good.begin(), good.end() - 1);
  const Case cases[] = {
      {"wrong magic", wrong_magic, State::kBad},
      {"over the limit", too_long, State::kBad},
      {"bytes past its end", trailing, State::kBad},
      {"a byte short", short_of_data, State::kNeedMore},
      {"half a header", {'O', 'S', 'H'}, State::kNeedMore},
  };
  for (const Case& c : cases) {
    HandOverReader whole, bytewise;
    EXPECT_EQ(whole.Feed(c.bytes.data(), c.bytes.size()), c.state) << c.name;
    EXPECT_EQ(FeedBytewise(bytewise, c.bytes), c.state) << c.name;
  }
}

}  // namespace
}  // namespace scryva::ui
