#include "content/display_list/display_list_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class DisplayListRecorderTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // The recorded text of a page with `content` (and the given resources).
  std::string Record(const std::string& content, testing::PageSpec spec = {}) {
    spec.content = content;
    std::string text;
    RunInEngine(ctx(), [&] {
      testing::ContentTestDocument document(ctx(), spec);
      DisplayList list(ctx(), document.Scope());
      list.RecordAll();
      text = testing::ListText(list);
    });
    return text;
  }

  testing::TestEngine engine;
};

TEST_F(DisplayListRecorderTest, RecordsOperators) {
  EXPECT_EQ(Record("q 1 0 0 RG 2 w Q"), "q\n1 0 0 RG\n2 w\nQ\n");
}

}  // namespace
}  // namespace scryva
