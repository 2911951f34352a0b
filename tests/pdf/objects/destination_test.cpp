#include "pdf/objects/destination.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/objects/value_checks.h"
#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class FakeView final : public DestinationView {
 public:
  FixedRect DestinationPageBox(int32_t page_index) override {
    asked = page_index;
    return {0, 0, 612 << 16, 792 << 16};
  }
  int32_t asked = -1;
};

class DestinationTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  PdfObject Parse(const char* text) { return table.Parse(ctx(), text); }

  testing::TestEngine engine;
  testing::ObjectTable table;
  FakeView view;
};

std::string Text(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

TEST_F(DestinationTest, NamesAndStringsAreNamedDestinations) {
  RunInEngine(ctx(), [&] {
    DestinationRecord record(ctx());
    ParseDestination(view, record, Parse("(ab\\000cd)"), 0);
    EXPECT_EQ(record.kind, DestinationKind::kNamedByString);
    EXPECT_EQ(Text(record.text), std::string("ab\0cd", 5));
    ParseDestination(view, record, Parse("/Chapter1"), 0);
    EXPECT_EQ(record.kind, DestinationKind::kNamedByName);
    EXPECT_EQ(Text(record.text), std::string("Chapter1\0", 9));
  });
}

TEST_F(DestinationTest, ExplicitDestinationsNameAPageNumberAndAFit) {
  RunInEngine(ctx(), [&] {
    DestinationRecord record(ctx());
    ParseDestination(view, record, Parse("[3 /Fit]"), 7);
    ASSERT_EQ(record.kind, DestinationKind::kExplicit);
    ASSERT_TRUE(record.explicit_destination.has_value());
    EXPECT_EQ(record.explicit_destination->page_number, 3);
    EXPECT_EQ(Text(record.explicit_destination->fit), "Fit");
    EXPECT_EQ(view.asked, 7);
    EXPECT_EQ(record.explicit_destination->page_box.x1, 612 << 16);
    for (const DestinationParameter& p : record.explicit_destination->parameters) {
      EXPECT_FALSE(p.present);
    }
    ParseDestination(view, record, Parse("[0 /XYZ 100 null 1.5]"), 0);
    const auto& parameters = record.explicit_destination->parameters;
    EXPECT_TRUE(parameters[0].present);
    EXPECT_EQ(parameters[0].value, 100 << 16);
    EXPECT_FALSE(parameters[1].present);
    EXPECT_TRUE(parameters[2].present);
    EXPECT_EQ(parameters[2].value, NumberToFixed(ctx(), Parse("1.5").Value()));
    EXPECT_FALSE(parameters[3].present);
  });
}

TEST_F(DestinationTest, MalformedDestinationsLeaveTheRecordAsItWas) {
  table.Add(5, "<< /Type /Page >>");
  DestinationRecord record(ctx());
  RunInEngine(ctx(), [&] { ParseDestination(view, record, Parse("[2 /FitH 10]"), 0); });
  // Another document's page is named by its number: a page reference cannot be followed.
  for (const char* text : {"3", "[5 0 R /Fit]", "[]", "[1]", "[1 (Fit)]", "[1 /XYZ /x]", "<< >>"}) {
    SCOPED_TRACE(text);
    EXPECT_RUNTIME_ERROR(ctx(), ParseDestination(view, record, Parse(text), 0), kMalformed);
    EXPECT_EQ(record.kind, DestinationKind::kExplicit);
    EXPECT_EQ(record.explicit_destination->page_number, 2);
  }
}

}  // namespace
}  // namespace scryva
