#include "tests/support/provider_checks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace scryva::testing {

std::vector<uint8_t> ReadAllBlocks(BlockProvider& provider, size_t max_block) {
  std::vector<uint8_t> out;
  for (;;) {
    const bool was_at_end = provider.IsAtEnd();
    BlockHandle block = provider.NextBlock();
    if (block->IsEmpty()) {
      EXPECT_TRUE(provider.IsAtEnd()) << "an empty block before the end";
      EXPECT_TRUE(was_at_end || out.empty())
          << "the end became known only after the block with the last bytes";
      EXPECT_TRUE(provider.NextBlock()->IsEmpty()) << "data after the end";
      return out;
    }
    EXPECT_FALSE(was_at_end) << "data after IsAtEnd";
    EXPECT_LE(block->Length(), max_block);
    out.insert(out.end(), block->Data(), block->Data() + block->Length());
  }
}

void ExpectExactRewind(BlockProvider& provider, const std::vector<uint8_t>& expected,
                       size_t max_block) {
  provider.Rewind();
  size_t blocks = 0;
  while (!provider.NextBlock()->IsEmpty()) ++blocks;
  for (size_t stop : {size_t{0}, size_t{1}, size_t{2}, blocks / 2, blocks}) {
    provider.Rewind();
    for (size_t i = 0; i < stop; ++i) provider.NextBlock();
    provider.Rewind();
    EXPECT_FALSE(provider.IsAtEnd() && !expected.empty()) << "at the end after a rewind";
    EXPECT_EQ(ReadAllBlocks(provider, max_block), expected) << "rewound after " << stop
                                                            << " blocks";
  }
}

std::vector<uint8_t> Bytes(const char* text) {
  return std::vector<uint8_t>(text, text + std::strlen(text));
}

}  // namespace scryva::testing
