#include "pdf/objects/link_annotation.h"

#include <gtest/gtest.h>

#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(LinkAnnotationTest, SubtypeLinkOrAnActionWithoutSubtype) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::ObjectTable table;
  table.Add(1, "/Link");
  struct Case {
    const char* annotation;
    bool link;
  };
  const Case cases[] = {
      {"<< /Subtype /Link >>", true},
      {"<< /Subtype 1 0 R >>", true},
      {"<< /Subtype /Widget /S /URI >>", false},
      {"<< /S /GoTo >>", true},
      {"<< >>", false},
      {"<< /Subtype null /S /URI >>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotation);
    testing::RunInEngine(ctx, [&] { EXPECT_EQ(IsLinkAnnotation(table.Parse(ctx, c.annotation)), c.link); });
  }
  for (const char* text : {"<< /Subtype (Link) >>", "<< /S (GoTo) >>", "[/Link]"}) {
    SCOPED_TRACE(text);
    EXPECT_RUNTIME_ERROR(ctx, IsLinkAnnotation(table.Parse(ctx, text)), kMalformed);
  }
}

}  // namespace
}  // namespace scryva
