#include "pdf/objects/arena_string.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/arena.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(ArenaStringTest, CopiesAreTerminatedAndGoWithTheArena) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Arena arena(ctx, 1024, 256);
  testing::RunInEngine(ctx, [&] {
    ArenaCheckpoint checkpoint(arena);
    const std::string name = "DeviceRGB";
    const char* copy = CopyCStringToArena(arena, name);
    EXPECT_STREQ(copy, "DeviceRGB");
    EXPECT_NE(static_cast<const void*>(copy), static_cast<const void*>(name.data()));
    EXPECT_STREQ(CopyCStringToArena(arena, ""), "");
    // Seven characters and the NUL fill 8 bytes; the next copy starts 8 bytes on at least.
    const char* a = CopyCStringToArena(arena, "Pattern");
    const char* b = CopyCStringToArena(arena, "x");
    EXPECT_GE(b - a, 8);
    EXPECT_STREQ(a, "Pattern");
    checkpoint.RollBack();
  });
}

}  // namespace
}  // namespace scryva
