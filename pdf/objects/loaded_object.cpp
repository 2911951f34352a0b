#include "pdf/objects/loaded_object.h"

namespace scryva {

LoadedObject::LoadedObject(EngineContext& ctx)
    : arena_(ctx, kArenaBlockSize, kArenaLargeThreshold), stack_(arena_, 2) {
  stack_.PushBack(MakeNullValue());
}

}  // namespace scryva
