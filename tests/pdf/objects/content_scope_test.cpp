#include "pdf/objects/content_scope.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/objects/resource_lookup.h"
#include "tests/pdf/objects/test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// A page tree whose Resources sit on the Pages node, with a page, two forms without
// Resources and one with its own.
class ContentScopeTest : public ::testing::Test {
 protected:
  ContentScopeTest() {
    testing::TestPdfWriter writer;
    writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources 20 0 R >>");
    writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    writer.AddStream(4, "<< >>", "/Fm0 Do");
    // A form's Parent is no page tree: its Resources are never inherited.
    writer.AddStream(5, "<< /Subtype /Form /Parent 2 0 R >>", "/Fm1 Do");
    writer.AddStream(6, "<< /Subtype /Form >>", "0 g");
    writer.AddStream(7, "<< /Subtype /Form /Resources << /Font << /F1 (form font) >> >> >>", "1 g");
    writer.AddStream(8, "<< /Subtype /Form /Resources 3 >>", "");
    writer.AddObject(20, "<< /Font << /F1 (page font) >> /XObject << /Fm0 5 0 R >> >>");
    writer.AddObject(21, "<< /Type /Page /Parent 2 0 R /Resources 7 >>");
    document = std::make_unique<testing::TestDocument>(ctx(), writer);
  }
  EngineContext& ctx() { return engine.Context(); }
  PdfObject Object(int32_t number) { return document->Object(ctx(), number); }
  std::string Font(const ContentScope& scope) {
    return std::string(LookupResource(ctx(), scope.Resources(), "Font", "F1").StringBytes());
  }
  std::string Contents(const ContentScope& scope) {
    ProviderHandle provider = scope.OpenContents();
    const std::vector<uint8_t> bytes = testing::ReadAllBlocks(*provider);
    return std::string(bytes.begin(), bytes.end());
  }

  testing::TestEngine engine;
  std::unique_ptr<testing::TestDocument> document;
};

TEST_F(ContentScopeTest, PagesInheritTheirResources) {
  RunInEngine(ctx(), [&] {
    PageContentScope page(Object(3));
    EXPECT_EQ(Font(page), "page font");
    EXPECT_EQ(page.PageResources()->Block(), page.Resources()->Block());
    EXPECT_EQ(Contents(page), "/Fm0 Do");
    EXPECT_EQ(page.SourceObject().Value().type, kValueDictionary);
  });
}

TEST_F(ContentScopeTest, FormsWithoutResourcesFallBackToThePageResources) {
  RunInEngine(ctx(), [&] {
    ContentScopeHandle page = MakeCounted<PageContentScope>(ctx(), Object(3));
    // The form on the page uses the page's resources.
    ContentScopeHandle form = MakeNestedScope(*page, Object(5));
    EXPECT_EQ(Font(*form), "page font");
    EXPECT_EQ(Contents(*form), "/Fm1 Do");
    // A form without Resources inside it still uses the page's.
    ContentScopeHandle inner = MakeNestedScope(*form, Object(6));
    EXPECT_EQ(Font(*inner), "page font");
    // A form with its own Resources uses them, and its forms fall back past them to the page.
    ContentScopeHandle own = MakeNestedScope(*form, Object(7));
    EXPECT_EQ(Font(*own), "form font");
    EXPECT_EQ(Font(*MakeNestedScope(*own, Object(6))), "page font");
  });
}

TEST_F(ContentScopeTest, AFormOnItsOwnHasOnlyItsOwnResources) {
  RunInEngine(ctx(), [&] {
    // Object 5 names the page tree as its Parent, yet inherits nothing.
    ContentScopeHandle form = MakeObjectScope(Object(5));
    EXPECT_TRUE(form->Resources().IsEmpty());
    EXPECT_RUNTIME_ERROR(ctx(), Font(*form), kMalformed);
    EXPECT_EQ(Font(*MakeObjectScope(Object(7))), "form font");
  });
}

TEST_F(ContentScopeTest, ResourcesOfTheWrongTypeFailAtConstruction) {
  EXPECT_RUNTIME_ERROR(ctx(), MakeObjectScope(Object(8)), kMalformed);
  EXPECT_RUNTIME_ERROR(ctx(), PageContentScope(Object(21)), kMalformed);
}

}  // namespace
}  // namespace scryva
