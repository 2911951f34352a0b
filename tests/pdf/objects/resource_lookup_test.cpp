#include "pdf/objects/resource_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/objects/parse_text.h"
#include "tests/pdf/objects/test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class ResourceLookupTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  OptionalObject Resources(const std::string& text) {
    testing::TestPdfWriter writer;
    writer.AddObject(1, text);
    writer.AddObject(2, "<< /Kind /Target >>");
    writer.AddObject(3, "<< /F1 2 0 R >>");
    document = std::make_unique<testing::TestDocument>(ctx(), writer);
    return OptionalObject(document->Object(ctx(), 1));
  }

  testing::TestEngine engine;
  std::unique_ptr<testing::TestDocument> document;
};

TEST_F(ResourceLookupTest, NamedResourcesResolveThroughBothLevels) {
  RunInEngine(ctx(), [&] {
    for (const char* text : {"<< /Font << /F1 2 0 R >> >>", "<< /Font 3 0 R >>"}) {
      const PdfObject found = LookupResource(ctx(), Resources(text), "Font", "F1");
      EXPECT_EQ(found.GetName("Kind").NameText(), "Target");
      EXPECT_EQ(LookupResourceDictionary(ctx(), Resources(text), "Font", "F1").Type(),
                kValueDictionary);
    }
    EXPECT_EQ(LookupResource(ctx(), Resources("<< /ColorSpace << /C (x) >> >>"), "ColorSpace", "C")
                  .StringBytes(),
              "x");
  });
}

TEST_F(ResourceLookupTest, MissingOrMistypedLevelsAreMalformed) {
  struct Case {
    const char* resources;
    const char* name;
  };
  const Case cases[] = {
      {"<< >>", "F1"},                       // no category
      {"<< /Font 7 >>", "F1"},               // category not a dictionary
      {"<< /Font << /F2 1 >> >>", "F1"},     // no such name
      {"<< /Font << /F1 null >> >>", "F1"},  // null is missing
      {"<< /Font << /F1 9 0 R >> >>", "F1"}, // a reference to nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resources);
    OptionalObject resources;
    RunInEngine(ctx(), [&] { resources = Resources(c.resources); });
    EXPECT_RUNTIME_ERROR(ctx(), LookupResource(ctx(), resources, "Font", c.name), kMalformed);
  }
  EXPECT_RUNTIME_ERROR(ctx(), LookupResource(ctx(), OptionalObject(), "Font", "F1"), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), LookupResourceDictionary(ctx(), Resources("<< /Font << /F1 1 >> >>"),
                                                       "Font", "F1"),
                       kMalformed);
}

TEST_F(ResourceLookupTest, OptionalLookupsAreEmptyWhereTheRequiredOnesFail) {
  RunInEngine(ctx(), [&] {
    EXPECT_TRUE(LookupOptionalEntryIn(OptionalObject(), "Font", "F1").IsEmpty());
    EXPECT_TRUE(LookupOptionalEntryIn(Resources("<< >>"), "Font", "F1").IsEmpty());
    EXPECT_TRUE(LookupOptionalEntryIn(Resources("<< /Font << >> >>"), "Font", "F1").IsEmpty());
    EXPECT_EQ(LookupOptionalEntryIn(Resources("<< /Font << /F1 5 >> >>"), "Font", "F1")->Type(),
              kValueInteger);
    EXPECT_EQ(LookupOptionalSubDictionary(Resources("<< /Font 3 0 R >>"), "Font", "F1")->Type(),
              kValueDictionary);
    EXPECT_TRUE(LookupOptionalSubDictionary(Resources("<< >>"), "Font", "F1").IsEmpty());
  });
  EXPECT_RUNTIME_ERROR(ctx(), LookupOptionalEntryIn(Resources("<< /Font 1 >>"), "Font", "F1"),
                       kMalformed);
  EXPECT_RUNTIME_ERROR(
      ctx(), LookupOptionalSubDictionary(Resources("<< /Font << /F1 5 >> >>"), "Font", "F1"),
      kMalformed);
}

TEST_F(ResourceLookupTest, OperandEntriesAreTakenAsTheyStand) {
  RunInEngine(ctx(), [&] {
    CountedHandle<LoadedObject> parsed = testing::ParseText(ctx(), "<< /W 4 /CS 2 0 R /D null >>");
    const Operand dictionary{&parsed->Value(), &ctx()};
    EXPECT_EQ(LookupOptionalOperandEntry(dictionary, "W")->value->payload.integer, 4);
    EXPECT_EQ(LookupOptionalOperandEntry(dictionary, "CS")->value->type, kValueReference);
    EXPECT_FALSE(LookupOptionalOperandEntry(dictionary, "D").has_value());
    EXPECT_FALSE(LookupOptionalOperandEntry(dictionary, "H").has_value());
    CountedHandle<LoadedObject> array = testing::ParseText(ctx(), "[1]");
    EXPECT_RUNTIME_ERROR(ctx(), LookupOptionalOperandEntry(Operand{&array->Value(), &ctx()}, "W"),
                         kMalformed);
  });
}

}  // namespace
}  // namespace scryva
