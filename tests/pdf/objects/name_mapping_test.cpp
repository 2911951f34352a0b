#include "pdf/objects/name_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(NameMappingTest, NamesAreFollowedUntilOneIsKnown) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::ObjectTable table;
  table.Add(1, "/P");
  const PdfObject role_map = table.Parse(ctx, "<< /Heading /H /H /H1 /Para 1 0 R /Loop /Loop2 "
                                              "/Loop2 /Loop /Bad 5 >>");
  auto known = [](std::string_view name) -> std::optional<std::string> {
    if (name == "H1" || name == "P") return "standard " + std::string(name);
    return std::nullopt;
  };
  auto follow = [&](const char* name, int steps = 10) {
    return FollowNameMapping(role_map, table.Parse(ctx, name), steps, known);
  };
  testing::RunInEngine(ctx, [&] {
    EXPECT_EQ(follow("/Heading"), "standard H1");
    EXPECT_EQ(follow("/H1"), "standard H1");
    EXPECT_EQ(follow("/Para"), "standard P");
    EXPECT_EQ(follow("/Unmapped"), std::nullopt);
    EXPECT_EQ(follow("/Loop"), std::nullopt);
    // Two steps reach H, not H1.
    EXPECT_EQ(follow("/Heading", 2), std::nullopt);
  });
  EXPECT_RUNTIME_ERROR(ctx, follow("/Bad"), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx, follow("(Heading)"), kMalformed);
}

}  // namespace
}  // namespace scryva
