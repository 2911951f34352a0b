#include "pdf/filters/jbig2/jbig2_row_work.h"

#include <algorithm>

#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// About the engine's scale of work units: a pixel decision costs a few nanoseconds, a fortieth
// of the parse of a token. One charge never passes a whole budget, however wide the row.
constexpr uint64_t kWorkPerRow = 1'000;
constexpr uint64_t kWorkPerPixel = 40;
constexpr uint64_t kMostPerCharge = TaskScheduler::kWorkBudget;

}  // namespace

void Jbig2ChargeRow(EngineContext& ctx, uint64_t pixels) {
  const uint64_t units =
      std::min(kMostPerCharge, kWorkPerRow + std::min(pixels, kMostPerCharge) * kWorkPerPixel);
  ChargeWorkBudget(ctx, static_cast<int32_t>(units));
}

void Jbig2RequireAllRows(EngineContext& ctx, uint32_t rows, const Jbig2Bitmap& bitmap) {
  if (rows < bitmap.Height()) Jbig2Fail(ctx, kJbig2Truncated);
}

}  // namespace scryva
