#include "runtime/task.h"

namespace scryva {

Task::Task(EngineContext& ctx, size_t arena_block_size, size_t arena_large_threshold)
    : ctx_(ctx), arena_(ctx, arena_block_size, arena_large_threshold) {}

Task::~Task() = default;

}  // namespace scryva
