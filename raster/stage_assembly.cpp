#include "raster/stage_assembly.h"

#include <algorithm>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/color_space.h"
#include "raster/masked_paint_ops.h"
#include "raster/plane_buffer.h"

namespace scryva {

namespace {

// The handler for one entry of P when Q has several: Q is run first, then the stage for the
// entry Q reports.
class InputEntrySwitch final : public StageHandler {
 public:
  InputEntrySwitch(PaintSource& q, StageHandler** per_q_entry) : q_(q), stages_(per_q_entry) {}

  int32_t Run(int32_t x0, int32_t x1) override {
    const int32_t end = q_.Run(x0, x1);
    StageHandler* stage = stages_[q_.run_kind];
    const int32_t e = stage->Run(x0, end);
    output_index = stage->output_index;
    return e;
  }

 private:
  PaintSource& q_;
  StageHandler** stages_;
};

void CollectOnce(PaintSource& input, InputCollector& collector) {
  if (input.collector != nullptr) return;
  input.collector = &collector;
  input.CollectInputs(collector);
}

void ReleaseOnce(PaintSource& input) {
  if (input.collector == nullptr) return;
  input.Release();
  input.collector = nullptr;
}

Arena& RenderArena(EngineContext& ctx) { return ctx.CurrentTask().TransientArena(); }

}  // namespace

BlendStage::BlendStage(EngineContext& ctx, PaintSource& p, PaintSource& q,
                       const PlaneTriple& destination, const IntRect& stage_bounds)
    : arena_(RenderArena(ctx)),
      p_(p),
      q_(q),
      table_(arena_, destination, std::max(1, p.entry_count) * std::max(1, q.entry_count)),
      stage_bounds_(stage_bounds) {}

template <class MakeHandler>
void BlendStage::Build(MakeHandler&& make) {
  handlers_ = static_cast<StageHandler**>(
      arena_.Allocate(sizeof(StageHandler*) * std::max(1, p_.entry_count)));
  for (int32_t i = 0; i < p_.entry_count; ++i) {
    const PlaneTriple* pi = &p_.entries[i];
    if ((q_.flags & kSourceDirect) != 0) {
      handlers_[i] = make(table_, pi, &q_.entries[0]);
      continue;
    }
    auto** per_q = static_cast<StageHandler**>(
        arena_.Allocate(sizeof(StageHandler*) * std::max(1, q_.entry_count)));
    for (int32_t j = 0; j < q_.entry_count; ++j) per_q[j] = make(table_, pi, &q_.entries[j]);
    handlers_[i] = arena_.New<InputEntrySwitch>(q_, per_q);
  }
  InitBase(table_.Count(), table_.Entries(), stage_bounds_, 0);
}

int32_t BlendStage::Run(int32_t x, int32_t limit) {
  const int32_t end1 = p_.Run(x, limit);
  StageHandler* handler = handlers_[p_.run_kind];
  const int32_t end = handler->Run(x, end1);
  run_kind = handler->output_index;
  return end;
}

void BlendStage::CollectInputs(InputCollector& target) {
  // A stage that writes a painter's planes in place moves its destination with the rows (a
  // row buffer does not move and is not added).
  const PlaneTriple& destination = table_.Current();
  target.AddCursor(destination.shape);
  target.AddCursor(destination.alpha);
  target.AddCursor(destination.color);
  CollectOnce(p_, target);
  CollectOnce(q_, target);
  if (extra_ != nullptr) CollectOnce(*extra_, target);
}

void BlendStage::Release() {
  ReleaseOnce(p_);
  ReleaseOnce(q_);
  if (extra_ != nullptr) ReleaseOnce(*extra_);
}

namespace {

BlendStage* NewStage(EngineContext& ctx, PaintSource& p, PaintSource& q,
                     const PlaneTriple& destination, const IntRect& bounds) {
  return RenderArena(ctx).New<BlendStage>(ctx, p, q, destination, bounds);
}

// A source whose colour is another source's converted into a second colour space.
class ColorConvertSource final : public PaintSource {
 public:
  ColorConvertSource(EngineContext& ctx, const PaintExtent& extent, PaintSource& wrapped,
                     ColorSpace& from, ColorSpace& wanted)
      : wrapped_(wrapped), row_(RenderArena(ctx)) {
    Arena& arena = RenderArena(ctx);
    converter_ = from.CreateSampleConverter(wanted, 1, kConverterForSamples, false);
    if (converter_ == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
    origin_ = {extent.column_x0, extent.rect.y0, std::max(extent.column_x0, extent.column_x1),
               extent.rect.y1};
    row_.Allocate(ctx, origin_, InitRowPlaneFormat(wanted.ComponentCount()), false);
    descriptor_ = row_.Descriptor();
    cursor_ = MakePlaneCursorOnArena(arena, &descriptor_);
    auto* list = static_cast<PlaneTriple*>(
        arena.Allocate(sizeof(PlaneTriple) * std::max(1, wrapped.entry_count)));
    for (int32_t i = 0; i < wrapped.entry_count; ++i) {
      list[i] = {wrapped.entries[i].shape, wrapped.entries[i].alpha, cursor_};
    }
    InitBase(wrapped.entry_count, list, wrapped.bounds, kSourceRowFree);
  }

  void SetRow(int32_t) override {}
  void NextRow() override {}
  int32_t Run(int32_t x, int32_t limit) override {
    const int32_t end = wrapped_.Run(x, limit);
    run_kind = wrapped_.run_kind;
    const PlaneCursor* from = wrapped_.entries[run_kind].color;
    if (from == nullptr) return end;
    const PlaneSteps& s = *from->steps;
    const PlaneSteps& d = row_.Steps();
    for (int32_t c = x; c < end; ++c) {
      converter_->ConvertPixel(CursorColumnAddress(*cursor_, c) + d.first_offset,
                               d.component_step,
                               CursorColumnAddress(*from, c) + s.first_offset, s.component_step);
    }
    return end;
  }
  void CollectInputs(InputCollector& target) override { CollectOnce(wrapped_, target); }
  void Release() override { ReleaseOnce(wrapped_); }

 private:
  PaintSource& wrapped_;
  ColorConverter* converter_ = nullptr;
  PlaneBuffer row_;
  IntRect origin_;
  PlaneDescriptor descriptor_;
  PlaneCursor* cursor_ = nullptr;
};

}  // namespace

PaintSource* CreateNormalCompositeStage(EngineContext& ctx, const PaintExtent& /*extent*/,
                                        const PlaneTriple& destination, PaintSource& backdrop,
                                        PaintSource& paint) {
  if (paint.alpha_opaque) return &paint;
  BlendStage* stage = NewStage(ctx, backdrop, paint, destination, kUnboundedIntRect);
  Arena& arena = stage->StageArena();
  stage->Build([&](EntryTable& table, const PlaneTriple* a, const PlaneTriple* b) {
    return MakeCompositeStage(arena, StageKind::kNormal, table, a, b);
  });
  return stage;
}

PaintSource* CreateBlendStage(EngineContext& ctx, const PaintExtent& /*extent*/, int32_t mode,
                              bool subtractive, const PlaneTriple& destination,
                              PaintSource& backdrop, PaintSource& paint) {
  if (BlendFunctionFor(mode, subtractive) == nullptr) return nullptr;
  BlendStage* stage = NewStage(ctx, backdrop, paint, destination, kUnboundedIntRect);
  Arena& arena = stage->StageArena();
  stage->Build([&](EntryTable& table, const PlaneTriple* a, const PlaneTriple* b) {
    return MakeCompositeStage(arena, StageKind::kBlend, table, a, b, nullptr, mode,
                              subtractive);
  });
  return stage;
}

PaintSource* CreateMaskedPaintStage(EngineContext& ctx, const PaintExtent& /*extent*/,
                                    const PlaneTriple& destination, PaintSource& coverage,
                                    PaintSource& paint) {
  IntRect bounds = coverage.bounds;
  bounds = {std::max(bounds.x0, paint.bounds.x0), std::max(bounds.y0, paint.bounds.y0),
            std::min(bounds.x1, paint.bounds.x1), std::min(bounds.y1, paint.bounds.y1)};
  BlendStage* stage = NewStage(ctx, coverage, paint, destination, bounds);
  BuildMaskedOpSet(ctx, *stage);
  return stage;
}

void BuildMaskedOpSet(EngineContext& /*ctx*/, BlendStage& stage) {
  Arena& arena = stage.StageArena();
  // Constant coverage is forwarded, not computed.
  const PlaneDescriptor zero = ZeroPlane();
  PlaneCursor* zero_cursor = MakePlaneCursorOnArena(arena, &zero);
  const PlaneTriple* empty = arena.New<PlaneTriple>(PlaneTriple{zero_cursor, zero_cursor,
                                                                zero_cursor});
  stage.Build([&](EntryTable& table, const PlaneTriple* coverage, const PlaneTriple* paint) {
    return SelectMaskedPaintOp(arena, table, *coverage, *paint, *empty);
  });
}

PaintSource* CreatePairStage(EngineContext& ctx, StageKind kind, const PaintExtent& /*extent*/,
                             const PlaneTriple& destination, PaintSource& a, PaintSource& b) {
  BlendStage* stage = NewStage(ctx, a, b, destination, kUnboundedIntRect);
  Arena& arena = stage->StageArena();
  stage->Build([&](EntryTable& table, const PlaneTriple* pa, const PlaneTriple* pb) {
    return MakeCompositeStage(arena, kind, table, pa, pb);
  });
  return stage;
}

PaintSource* WrapSourceUnlessConstant(EngineContext& ctx, const PaintExtent& /*extent*/,
                                      const PlaneTriple& destination, PaintSource& mask,
                                      PaintSource& backdrop, PaintSource& composite) {
  if (mask.alpha_opaque) return &composite;
  if (mask.entry_count != 1 || (mask.flags & kSourceDirect) == 0) {
    ThrowRuntimeError(ctx, kOutOfRange);
  }
  BlendStage* stage = NewStage(ctx, backdrop, composite, destination, kUnboundedIntRect);
  stage->CollectAlso(mask);
  Arena& arena = stage->StageArena();
  const PlaneTriple* m = &mask.entries[0];
  stage->Build([&](EntryTable& table, const PlaneTriple* under, const PlaneTriple* over) {
    return MakeCompositeStage(arena, StageKind::kShapeAlphaLerp, table, m, under, over);
  });
  return stage;
}

PaintSource* ConvertSourceColorSpace(EngineContext& ctx, const PaintExtent& extent,
                                     PaintSource& source, ColorSpace& from, ColorSpace& wanted) {
  if (&from == &wanted) return &source;
  return RenderArena(ctx).New<ColorConvertSource>(ctx, extent, source, from, wanted);
}

}  // namespace scryva
