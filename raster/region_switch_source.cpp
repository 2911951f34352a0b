#include "raster/region_switch_source.h"

#include <algorithm>

#include "runtime/arena.h"

namespace scryva {

RegionSwitchSource::RegionSwitchSource(Arena& arena, PaintSource& outer, PaintSource& inner,
                                       const IntRect& rect)
    : outer_(outer), inner_(inner), rect_(rect) {
  const int32_t count = inner.entry_count + outer.entry_count;
  auto* list = static_cast<PlaneTriple*>(arena.Allocate(sizeof(PlaneTriple) * std::max(count, 1)));
  for (int32_t i = 0; i < inner.entry_count; ++i) list[i] = inner.entries[i];
  for (int32_t i = 0; i < outer.entry_count; ++i) list[inner.entry_count + i] = outer.entries[i];
  InitBase(count, list, outer.bounds, 0);
}

int32_t RegionSwitchSource::Run(int32_t x, int32_t limit) {
  column_ = x;
  const bool row_inside = rect_.y0 <= row_ && row_ < rect_.y1;
  if (row_inside && rect_.x0 <= x && x < rect_.x1) {
    const int32_t end = inner_.Run(x, std::min(limit, rect_.x1));
    run_kind = inner_.run_kind;
    return end;
  }
  const int32_t stop = row_inside && x < rect_.x0 ? std::min(limit, rect_.x0) : limit;
  const int32_t end = outer_.Run(x, stop);
  run_kind = inner_.entry_count + outer_.run_kind;
  return end;
}

void RegionSwitchSource::CollectInputs(InputCollector& target) {
  target.AddSource(this);
  for (PaintSource* input : {&outer_, &inner_}) {
    if (input->collector != nullptr) continue;
    input->collector = &target;
    input->CollectInputs(target);
  }
}

void RegionSwitchSource::Release() {
  for (PaintSource* input : {&outer_, &inner_}) {
    if (input->collector == nullptr) continue;
    input->Release();
    input->collector = nullptr;
  }
}

}  // namespace scryva
