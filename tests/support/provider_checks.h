#pragma once
// Checks of the block contract of providers, for the tests of decode filters and their users.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/io/block_provider.h"

namespace scryva::testing {

// Every block of `provider` up to the first empty one, concatenated. Checks the contract of
// the decode filters on the way: blocks of at most `max_block` bytes, IsAtEnd false before
// the block with the last bytes and true with it, and only empty blocks after. Call inside an
// engine try frame.
std::vector<uint8_t> ReadAllBlocks(BlockProvider& provider, size_t max_block = 4096);

// Rewinds `provider` after 0, 1, 2, half of and all its blocks and checks that each time it
// delivers `expected` again from the first byte. Call inside an engine try frame.
void ExpectExactRewind(BlockProvider& provider, const std::vector<uint8_t>& expected,
                       size_t max_block = 4096);

std::vector<uint8_t> Bytes(const char* text);

}  // namespace scryva::testing
