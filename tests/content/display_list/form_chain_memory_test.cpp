// What each open level of a chain of nested forms costs while the chain is open: a handheld
// draws a chain of 2,000 forms within its ten-megabyte budget only if a level holds a few
// kilobytes (the form's object and scope, its recorded list and the replay's state). Each
// level once held some 26 KB, two full recent-operator caches and a 4 KB list block among
// them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;

// A chain of `depth` forms, each drawing one small mark before it runs the next, as the
// deep test page of the program draws them.
PageSpec FormChain(int depth) {
  PageSpec spec;
  spec.content = "/X Do\n";
  spec.resources = "<< /XObject << /X 100 0 R >> >>";
  for (int i = 0; i < depth; ++i) {
    const bool last = i + 1 == depth;
    const std::string resources =
        last ? "" : " /Resources << /XObject << /X " + std::to_string(101 + i) + " 0 R >> >>";
    const std::string mark = "0 0 1 rg " + std::to_string(i % 90) + " " +
                             std::to_string(i / 90 * 5) + " 4 4 re f\n";
    spec.streams[100 + i] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792]" +
                                 resources + " >>",
                             mark + (last ? "" : "/X Do\n")};
  }
  return spec;
}

// The accountant's peak while the chain is drawn, in an engine of its own.
uint64_t PeakBytesDrawing(int depth) {
  testing::TestEngine engine;
  const RenderedPage page(engine.Context(), FormChain(depth));
  EXPECT_FALSE(page.error.has_value()) << depth << " forms";
  // The last form's mark is drawn: the chain was followed to its end.
  const int last = depth - 1;
  EXPECT_EQ(page.User(last % 90 + 1, last / 90 * 5 + 1), (testing::Rgb{0, 0, 255})) << depth;
  return engine.Context().Accountant().Peak();
}

TEST(FormChainMemoryTest, AnOpenFormLevelHoldsAFewKilobytes) {
  constexpr int kShallow = 100;
  constexpr int kDeep = 400;
  const uint64_t shallow = PeakBytesDrawing(kShallow);
  const uint64_t deep = PeakBytesDrawing(kDeep);
  ASSERT_GT(deep, shallow);
  const uint64_t per_level = (deep - shallow) / (kDeep - kShallow);
  std::printf("peak %llu bytes at %d forms, %llu at %d: %llu bytes per open level\n",
              static_cast<unsigned long long>(shallow), kShallow,
              static_cast<unsigned long long>(deep), kDeep,
              static_cast<unsigned long long>(per_level));
  // 2,000 open levels fit in the handheld's ten megabytes.
  EXPECT_LE(per_level, 10'485'760u / 2'000);
}

}  // namespace
}  // namespace scryva
