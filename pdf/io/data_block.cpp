#include "pdf/io/data_block.h"

namespace scryva {

BlockHandle MakeEmptyBlock(EngineContext& ctx) { return MakeViewBlock(ctx, nullptr, 0); }

BlockHandle MakeViewBlock(EngineContext& ctx, const uint8_t* data, size_t length) {
  return BlockHandle(ctx, NewAccounted<ViewBlock>(ctx, data, length));
}

}  // namespace scryva
