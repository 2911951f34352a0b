#include "runtime/size_checks.h"

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(SizeChecksTest, EdgeValues) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    const char* what;
    std::function<uint64_t()> compute;
    std::optional<uint64_t> result;  // nothing: throws runtime code 1
  };
  const Case cases[] = {
      {"align 0", [&] { return AlignSizeOrThrow(ctx, 0); }, 0},
      {"align 1", [&] { return AlignSizeOrThrow(ctx, 1); }, 4},
      {"align 4", [&] { return AlignSizeOrThrow(ctx, 4); }, 4},
      {"align 0xFFFFFFFB", [&] { return AlignSizeOrThrow(ctx, 0xFFFFFFFB); }, 0xFFFFFFFC},
      {"align 0xFFFFFFFC", [&] { return AlignSizeOrThrow(ctx, 0xFFFFFFFC); }, std::nullopt},
      {"align 0xFFFFFFFF", [&] { return AlignSizeOrThrow(ctx, 0xFFFFFFFF); }, std::nullopt},
      {"multiply 0 x max", [&] { return MultiplySizeOrThrow(ctx, 0, 0xFFFFFFFF); }, 0},
      {"multiply 0x10000 x 0x10000", [&] { return MultiplySizeOrThrow(ctx, 0x10000, 0x10000); },
       std::nullopt},
      {"multiply 0xFFFF x 0x10001", [&] { return MultiplySizeOrThrow(ctx, 0xFFFF, 0x10001); },
       0xFFFFFFFF},
      {"multiply 1 x max", [&] { return MultiplySizeOrThrow(ctx, 1, 0xFFFFFFFF); }, 0xFFFFFFFF},
      {"multiply64 past limit", [&] { return MultiplySizeOrThrow64(ctx, 1000, 1001, 1'000'000); },
       std::nullopt},
      {"multiply64 at limit", [&] { return MultiplySizeOrThrow64(ctx, 1000, 1000, 1'000'000); },
       1'000'000},
      {"multiply64 wraps", [&] { return MultiplySizeOrThrow64(ctx, 1ull << 32, 1ull << 32); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    uint64_t value = 0;
    auto error = testing::CaptureError(ctx, [&] { value = c.compute(); });
    if (c.result) {
      EXPECT_FALSE(error.has_value()) << c.what;
      EXPECT_EQ(value, *c.result) << c.what;
    } else {
      ASSERT_TRUE(error.has_value()) << c.what;
      EXPECT_TRUE(error->IsRuntime(kOutOfRange)) << c.what;
    }
  }
}

}  // namespace
}  // namespace scryva
