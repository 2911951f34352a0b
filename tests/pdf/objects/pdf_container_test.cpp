#include "pdf/objects/pdf_container.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pdf/objects/loaded_object.h"
#include "tests/pdf/objects/parse_text.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DescribeValue;
using testing::ParseText;
using testing::RunInEngine;

// A resource dictionary of `count` entries, each a small inline dictionary or array, as a
// page of thousands of graphics states writes them: `entry` with %d for the entry's number.
std::string ManyEntries(int count, const char* entry) {
  std::string text = "<<";
  char buffer[96];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, entry, i, i % 7);
    text += buffer;
  }
  return text + " >>";
}

struct HeldCase {
  const char* entry;
  // What one entry may hold at most: its key and value in the outer dictionary, its key's
  // name, and the inner container with its values, plus a little for the arena's blocks.
  // The names repeated in every entry are held once.
  size_t bytes_per_entry;
};

// A page of 30,000 such entries must fit a handheld's budget of about 11 MB together with
// its drawing, so each entry holds little more than its values: no half-empty first block
// for a container of three entries, no copy of each repeated key.
TEST(PdfContainerTest, SmallInlineContainersHoldLittleMoreThanTheirValues) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  constexpr int kEntries = 2000;
  const HeldCase cases[] = {
      // 2 outer values + a 16-byte key + a 4-word header + 6 values: 176.
      {" /G%d << /CA 0.5 /ca 0.%d /LW 1 >>", 192},
      // 2 outer values + a 16-byte key + a 4-word header + 3 values: 128.
      {" /A%d [%d 2 3]", 144},
      // 2 outer values + a 16-byte key + a 4-word header + 2 values: 112.
      {" /T%d << /Type /ExtGState%d >>", 128},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.entry);
    RunInEngine(ctx, [&] {
      CountedHandle<LoadedObject> object = ParseText(ctx, ManyEntries(kEntries, c.entry));
      ASSERT_EQ(object->Value().payload.container->Count(), 2u * kEntries);
      EXPECT_LE(object->MemorySize(), c.bytes_per_entry * kEntries);
    });
  }
}

// Repeated names are shared and unique ones are not: whatever the interning, every name
// reads back as written, short and long ones, escaped ones, empty ones and names that land
// on the same place of the interner. The description is itself syntax that parses to it.
TEST(PdfContainerTest, NamesReadBackAsWrittenWhenRepeatedOrNot) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::string text = "<<";
  for (int i = 0; i < 300; ++i) {
    if (i != 0) text += " ";
    text += "/K" + std::to_string(i) + " [/V" + std::to_string(i % 41) + " /Same /A#20B /" +
            std::string(30 + i % 5, 'x') + " /" + std::string(i % 40, 'y') + "]";
  }
  text += ">>";
  RunInEngine(ctx, [&] {
    CountedHandle<LoadedObject> object = ParseText(ctx, text);
    EXPECT_EQ(DescribeValue(object->Value()), text);
  });
}

}  // namespace
}  // namespace scryva
