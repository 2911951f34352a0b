#include "pdf/objects/color_space_array_view.h"

#include <gtest/gtest.h>

#include "runtime/arena.h"
#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

TEST(ColorSpaceArrayViewTest, ReadsElementsByIndexAndType) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::ObjectTable table;
  table.Add(5, "<< /N 3 /Alternate /DeviceRGB >>");
  table.Add(6, "[/DeviceN [/Cyan /Black] /DeviceCMYK]");
  RunInEngine(ctx, [&] {
    const ColorSpaceArrayView view(
        table.Parse(ctx, "[/Indexed 6 0 R 255 <00ff> 5 0 R 0.5 (lookup)]"));
    EXPECT_EQ(view.Count(), 7u);
    EXPECT_EQ(view.NameAt(0).NameText(), "Indexed");
    EXPECT_EQ(view.TypeAt(1), kValueArray);  // resolved
    EXPECT_EQ(view.CountIn(1), 3u);
    EXPECT_EQ(view.NameIn(1, 0).NameText(), "DeviceN");
    // The inner arrays live only in the object fetched for them; the name keeps it loaded.
    const PdfObject black = view.ArrayAt(1).ArrayAt(1).NameAt(1);
    EXPECT_EQ(black.NameText(), "Black");
    EXPECT_EQ(view.NumberAt(2), 255 << 16);
    EXPECT_EQ(view.StringAt(3).StringBytes(), std::string_view("\x00\xff", 2));
    EXPECT_EQ(view.DictAt(4).GetInt("N"), 3);
    EXPECT_EQ(view.NumberAt(5), 32767);
    EXPECT_RUNTIME_ERROR(ctx, view.NameAt(2), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, view.ArrayAt(0), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, view.DictAt(3), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, view.NameAt(7), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, view.NameIn(1, 3), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, ColorSpaceArrayView(table.Parse(ctx, "/DeviceRGB")), kMalformed);
  });
}

TEST(ColorSpaceArrayViewTest, ViewsContentOperandsAndResolvesThroughTheDocument) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::ObjectTable table;
  table.Add(5, "/DeviceGray");
  RunInEngine(ctx, [&] {
    CountedHandle<LoadedObject> operands = testing::ParseText(ctx, "[/Indexed 5 0 R 1 <0010>]");
    const Operand operand{&operands->Value(), &ctx};
    const ArrayView view = ArrayView::FromOperand(operand, &table);
    EXPECT_EQ(view.NameAt(1).NameText(), "DeviceGray");
    EXPECT_EQ(view.Array().Block(), nullptr);
  });
}

}  // namespace
}  // namespace scryva
