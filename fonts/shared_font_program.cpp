#include "fonts/shared_font_program.h"

#include "runtime/accounted_memory.h"
#include "runtime/typed_buffer.h"

namespace scryva {
namespace {

// A shared program is its named cache entry's whole value: as its caches grow, its own size
// becomes the entry's cost. The entry is found by its key, so a link that outlives it
// charges nothing.
class SharedProgramCostLink final : public FontCacheCostLink {
 public:
  SharedProgramCostLink(EngineContext& ctx, std::string_view key)
      : ctx_(ctx), key_(CacheKeyStorage<std::string_view>::Store(ctx, key)) {}
  void Recharge(size_t bytes) override {
    ctx_.FontCache().ChargeCacheEntryCost(CacheKeyStorage<std::string_view>::View(key_), 0, bytes);
  }

 private:
  EngineContext& ctx_;
  ByteBuffer key_;
};

}  // namespace

void LinkSharedFontProgram(EngineContext& ctx, FontProgram& program, std::string_view key) {
  program.AdoptCacheCostLink(MakeAccounted<SharedProgramCostLink>(ctx, ctx, key));
}

}  // namespace scryva
