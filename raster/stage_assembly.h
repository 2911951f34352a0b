#pragma once
// Combining sources: one stage built ahead of time for every pair (or triple) of input
// entries, the one that matches the entries the inputs report picked per run; and the
// factories the fill, group and page code call. Everything lives on the current task's
// transient arena; an exhausted arena raises runtime code 0.

#include <cstdint>

#include "raster/composite_stage.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"

namespace scryva {

class ColorSpace;
class EngineContext;

// A source combining P (first, the backdrop or mask side) and Q (second, the paint side), and
// for three-input kinds a mask M read from its one entry. Its entries are those of its table.
class BlendStage final : public PaintSource {
 public:
  BlendStage(EngineContext& ctx, PaintSource& p, PaintSource& q, const PlaneTriple& destination,
             const IntRect& stage_bounds);

  void SetRow(int32_t) override {}
  void NextRow() override {}
  int32_t Run(int32_t x, int32_t limit) override;
  void CollectInputs(InputCollector& collector) override;
  void Release() override;

  // Builds the handler for each entry of P, asking `make` for the handler of each pair of
  // entries; then fills the base part from the table.
  template <class MakeHandler>
  void Build(MakeHandler&& make);

  EntryTable& Table() { return table_; }
  Arena& StageArena() { return arena_; }
  // A third input that the handlers read (a mask) and that moves with the rows like P and Q.
  void CollectAlso(PaintSource& input) { extra_ = &input; }

 private:
  StageHandler* SwitchOver(StageHandler** per_q_entry);

  Arena& arena_;
  PaintSource& p_;
  PaintSource& q_;
  EntryTable table_;
  StageHandler** handlers_ = nullptr;
  PaintSource* extra_ = nullptr;
  IntRect stage_bounds_;
};

// Normal: the paint over the backdrop into `destination`; the paint itself when its alpha is
// the opaque plane (it covers the backdrop wholly).
PaintSource* CreateNormalCompositeStage(EngineContext& ctx, const PaintExtent& extent,
                                        const PlaneTriple& destination, PaintSource& backdrop,
                                        PaintSource& paint);
// The paint's blended colour with its own shape and alpha, for blend numbers 1 to 11 (the
// subtractive form for a subtractive blending space); null for any other number (Normal).
PaintSource* CreateBlendStage(EngineContext& ctx, const PaintExtent& extent, int32_t mode,
                              bool subtractive, const PlaneTriple& destination,
                              PaintSource& backdrop, PaintSource& paint);
// The paint through a coverage source: empty coverage gives the zero planes, full coverage
// the paint's own entries, partial coverage multiplies every plane of the paint.
PaintSource* CreateMaskedPaintStage(EngineContext& ctx, const PaintExtent& extent,
                                    const PlaneTriple& destination, PaintSource& coverage,
                                    PaintSource& paint);
// The handlers of a masked paint stage over (coverage, paint): one SelectMaskedPaintOp per
// pair of entries, so empty and full coverage runs cost no pixel work.
void BuildMaskedOpSet(EngineContext& ctx, BlendStage& stage);
// The group kinds: A is the backdrop side, B the group side.
PaintSource* CreatePairStage(EngineContext& ctx, StageKind kind, const PaintExtent& extent,
                             const PlaneTriple& destination, PaintSource& a, PaintSource& b);
// `composite` where the mask's alpha is the opaque plane; otherwise the backdrop moved towards
// the composite by the mask (shape by its shape, alpha and colour by its alpha). The mask is
// a source of one entry read at every column (a constant alpha, or a mask buffer whose rows
// the stage moves).
PaintSource* WrapSourceUnlessConstant(EngineContext& ctx, const PaintExtent& extent,
                                      const PlaneTriple& destination, PaintSource& mask,
                                      PaintSource& backdrop, PaintSource& composite);

// The source itself when both spaces are one object; otherwise its colour converted into
// `wanted` row by row.
PaintSource* ConvertSourceColorSpace(EngineContext& ctx, const PaintExtent& extent,
                                     PaintSource& source, ColorSpace& from, ColorSpace& wanted);

}  // namespace scryva
