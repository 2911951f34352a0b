// Function-based shadings: every pixel inside the Domain takes the colour of the function set
// at its (x, y) in the shading's own space.

#include <algorithm>

#include "content/shading/make_shading_painter.h"
#include "content/shading/shading_builders.h"
#include "content/shading/shading_params.h"
#include "content/shading/shading_row_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/work_budget.h"

namespace scryva {

namespace {

// Every pixel runs the function set (a calculator program may be long): the heaviest per-pixel
// charge of the painters, so a large function-based area lets other tasks run.
constexpr int32_t kUnitsPerPixel = 10000;
// Pixels charged at once, kept so that the units fit 32 bits.
constexpr int32_t kPixelsPerCharge = 100000;

class FunctionShadingPainter final : public ShadingRowPainter {
 public:
  FunctionShadingPainter(const ShadingPaintContext& context, const ShadingDictionary& dictionary,
                         const FunctionShadingParams& params)
      : ShadingRowPainter(context, dictionary, 2), params_(params) {
    if (Disabled()) return;
    // A function-based shading without functions has no colours.
    if (!Colors().HasFunctions()) ThrowRuntimeError(Context(), kMalformed);
    // Pixels map into the Domain's space: the shading's Matrix first, then the context's.
    SetShadingMatrix(ConcatMatrix(params.matrix, context.matrix));
    AllocateRow();
  }

 private:
  void PaintRow(int32_t y) override {
    for (int32_t left = Columns(); left > 0; left -= kPixelsPerCharge) {
      ChargeWorkBudget(Context(), std::min(left, kPixelsPerCharge) * kUnitsPerPixel);
    }
    double u = 0;
    double v = 0;
    PixelToShading(FirstColumn(), y, u, v);
    const double du = StepU();
    const double dv = StepV();
    const Fixed* d = params_.domain;
    for (int32_t i = 0; i < Columns(); ++i, u += du, v += dv) {
      Fixed inputs[2] = {ShadingDoubleToFixed(u), ShadingDoubleToFixed(v)};
      // The Domain's bounds are inclusive, to one 16.16 unit: bounds read from decimal text
      // may fall that much short.
      if (inputs[0] >= d[0] - 1 && inputs[0] <= d[1] + 1 && inputs[1] >= d[2] - 1 &&
          inputs[1] <= d[3] + 1) {
        inputs[0] = std::max(d[0], std::min(d[1], inputs[0]));
        inputs[1] = std::max(d[2], std::min(d[3], inputs[1]));
        PaintInputs(i, inputs);
      } else {
        PaintOutside(i);
      }
    }
  }

  FunctionShadingParams params_;
};

}  // namespace

PaintSource* CreateFunctionShadingPaint(const ShadingArgs& args) {
  const ShadingPaintContext context = MakeShadingPaintContext(args);
  ShadingDictionary dictionary;
  ReadShadingDict(dictionary, args);
  const FunctionShadingParams params = ReadFunctionShadingDict(args.shading);
  Arena& arena = context.ctx->CurrentTask().TransientArena();
  auto* painter = arena.New<FunctionShadingPainter>(context, dictionary, params);
  return MakeShadingPainter(context, painter->Layout(), painter, painter);
}

}  // namespace scryva
