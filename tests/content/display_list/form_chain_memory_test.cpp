// What each open level of a chain of nested forms costs while the chain is open: a handheld
// draws a chain of 2,000 forms within its ten-megabyte budget only if a level holds a few
// kilobytes (the form's object and scope, its recorded list and the replay's state). Each
// level once held some 26 KB, two full recent-operator caches and a 4 KB list block among
// them. A chain deeper than memory holds is cut where memory runs out, and the page goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "content/render/render_notifier.h"
#include "runtime/memory_limits.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;

// A chain of `depth` forms, each drawing one small mark before it runs the next, as the
// deep test page of the program draws them; after the chain the page draws a red bar.
PageSpec FormChain(int depth) {
  PageSpec spec;
  spec.content = "/X Do\n1 0 0 rg 0 90 100 10 re f\n";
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

constexpr testing::Rgb kBlue{0, 0, 255};
constexpr testing::Rgb kRed{255, 0, 0};

// The pixel of form `index`'s mark.
testing::Rgb MarkPixel(const RenderedPage& page, int index) {
  return page.User(index % 90 + 1, index / 90 * 5 + 1);
}

// The accountant's peak while the chain is drawn, in an engine of its own.
uint64_t PeakBytesDrawing(int depth) {
  testing::TestEngine engine;
  const RenderedPage page(engine.Context(), FormChain(depth));
  EXPECT_FALSE(page.error.has_value()) << depth << " forms";
  // The last form's mark is drawn: the chain was followed to its end.
  EXPECT_EQ(MarkPixel(page, depth - 1), kBlue) << depth;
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

// A chain deeper than memory holds draws its forms as far as memory goes, says that the rest
// was left out, and the page goes on after it: the open forms gave their memory back.
TEST(FormChainMemoryTest, AChainDeeperThanMemoryHoldsIsCutAndThePageGoesOn) {
  constexpr int kDepth = 400;
  const uint64_t budget = PeakBytesDrawing(kDepth / 2);
  testing::TestEngine engine;
  engine.Context().Accountant().SetLimits(LimitsForHostBudget(budget));
  const RenderedPage page(engine.Context(), FormChain(kDepth));
  EXPECT_FALSE(page.error.has_value()) << "the page stopped at the chain";
  EXPECT_EQ(MarkPixel(page, 0), kBlue);
  EXPECT_EQ(MarkPixel(page, kDepth / 4), kBlue);
  EXPECT_NE(MarkPixel(page, kDepth - 1), kBlue) << "the whole chain was drawn";
  EXPECT_EQ(page.User(50, 95), kRed) << "the page did not go on after the chain";
  EXPECT_EQ(std::count_if(page.notifier.notices.begin(), page.notifier.notices.end(),
                          [](const RenderNotice& n) {
                            return n.a == kNoticeFormOutOfMemory.a &&
                                   n.b == kNoticeFormOutOfMemory.b &&
                                   n.c == kNoticeFormOutOfMemory.c;
                          }),
            1);
}

}  // namespace
}  // namespace scryva
