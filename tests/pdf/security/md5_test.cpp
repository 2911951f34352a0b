#include "pdf/security/md5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/security/test_bytes.h"

namespace scryva {
namespace {

using testing::AsBytes;
using testing::ToHex;

struct Md5Case {
  const char* message;
  const char* digest;
};

// The test suite published with the algorithm.
constexpr Md5Case kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Test, PublishedSuite) {
  for (const Md5Case& c : kSuite) {
    EXPECT_EQ(ToHex(Md5::Compute(AsBytes(c.message))), c.digest) << '"' << c.message << '"';
  }
}

TEST(Md5Test, AnySplitOfTheMessageGivesTheSameDigest) {
  const std::string message = kSuite[6].message;  // 80 bytes: more than one block
  for (size_t cut = 0; cut <= message.size(); ++cut) {
    Md5 md5;
    md5.Update(AsBytes(message).first(cut));
    md5.Update(AsBytes(message).subspan(cut));
    EXPECT_EQ(ToHex(md5.Final()), kSuite[6].digest) << "cut at " << cut;
  }
  Md5 md5;
  for (char c : message) md5.Update(AsBytes(std::string_view(&c, 1)));
  EXPECT_EQ(ToHex(md5.Final()), kSuite[6].digest);
}

// An empty span without a data pointer (an empty password, say) adds nothing, also in the
// middle of a block.
TEST(Md5Test, EmptyUpdateWithoutDataAddsNothing) {
  Md5 md5;
  md5.Update(AsBytes("ab"));
  md5.Update(std::span<const uint8_t>());
  md5.Update(AsBytes("c"));
  EXPECT_EQ(ToHex(md5.Final()), kSuite[2].digest);
}

TEST(Md5Test, FinalStartsANewMessage) {
  Md5 md5;
  md5.Update(AsBytes("some earlier message"));
  md5.Final();
  md5.Update(AsBytes("abc"));
  EXPECT_EQ(ToHex(md5.Final()), kSuite[2].digest);
  EXPECT_EQ(ToHex(md5.Final()), kSuite[0].digest);
}

// Every message length from 0 to 199 bytes, so that the padding meets every position in the
// block and spills into a second block (lengths 56 to 63): the digests of "", "a", "aa", ...
// are themselves digested in turn. Reference value from an independent MD5.
TEST(Md5Test, EveryPaddingPosition) {
  Md5 chain;
  std::string message;
  for (int length = 0; length < 200; ++length, message += 'a') {
    chain.Update(Md5::Compute(AsBytes(message)));
  }
  EXPECT_EQ(ToHex(chain.Final()), "9370237cf2c013418ada10f8f1b5210b");
}

TEST(Md5Test, MillionBytes) {
  const std::vector<uint8_t> message(1'000'000, 'a');
  EXPECT_EQ(ToHex(Md5::Compute(message)), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
}  // namespace scryva
