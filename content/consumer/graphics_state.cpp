#include "content/consumer/graphics_state.h"

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

GraphicsState::GraphicsState(EngineContext& ctx, const FixedMatrix& base, const IntRect& clip,
                             DocumentColorContext* document_colors)
    : ctx_(&ctx),
      colors(document_colors),
      fill_paint(MakeCounted<LazyColorSpace>(ctx, kSelectDeviceGray, std::nullopt, nullptr)),
      stroke_paint(fill_paint),
      base_matrix(base),
      stroke(ctx),
      device_clip(IntRectToFixed(clip)) {
  UpdateDerived();
}

void GraphicsState::SetColorSpace(int32_t kind, bool stroke_side,
                                  std::optional<ListNamePosition> name) {
  CountedHandle<LazyColorSpace>& paint = stroke_side ? stroke_paint : fill_paint;
  if (!paint || !paint->Selects(kind, name, resources)) {
    if (!paint || paint->ReferenceCount() != 1) {
      paint = MakeCounted<LazyColorSpace>(*ctx_, kind, name, resources);
    } else {
      paint->Reassign(kind, name, resources);
    }
  }
  Color(stroke_side) = RecordedColor{true, false, 0, {}, std::nullopt};
}

void GraphicsState::Concat(const FixedMatrix& matrix) {
  user_matrix = ConcatMatrix(matrix, user_matrix);
  UpdateDerived();
}

void GraphicsState::SetBaseMatrix(const FixedMatrix& base) {
  base_matrix = base;
  UpdateDerived();
}

void GraphicsState::SetDeviceClip(const FixedRect& clip) {
  device_clip = clip;
  UpdateDerived();
}

void GraphicsState::UpdateDerived() {
  device_matrix = ConcatMatrix(user_matrix, base_matrix);
  const std::optional<FixedMatrix> inverse = InvertMatrix(device_matrix);
  inverse_valid = inverse.has_value();
  inverse_matrix = inverse.value_or(FixedMatrix{});
  if (inverse_valid && TransformFitsRange(inverse_matrix, device_clip)) {
    user_clip = TransformRectBounds(device_clip, inverse_matrix);
  } else {
    user_clip = kUnboundedUserClip;
  }
}

PdfFont& GraphicsState::RequireFont() const {
  if (!font) ThrowRuntimeError(*ctx_, kMalformed);
  return *font;
}

FetchedColor GraphicsState::CurrentColor(bool stroke_side) {
  const ColorSpaceRef& space = Paint(stroke_side).Resolve(*ctx_, *colors);
  return FetchColorOperands(*ctx_, Color(stroke_side), space);
}

bool GraphicsState::StrokeMatchesFill() {
  if (fill_alpha != stroke_alpha) return false;
  const ColorSpaceRef& fill_space = Paint(false).Resolve(*ctx_, *colors);
  const ColorSpaceRef& stroke_space = Paint(true).Resolve(*ctx_, *colors);
  if (!fill_space.space || !stroke_space.space) return false;
  if (!fill_space.space->Equals(*stroke_space.space)) return false;
  const FetchedColor fill = FetchColorOperands(*ctx_, fill_color, fill_space);
  const FetchedColor stroke_fetched = FetchColorOperands(*ctx_, stroke_color, stroke_space);
  for (int32_t i = 0; i < fill_space.component_count; ++i) {
    if (fill.components[i] != stroke_fetched.components[i]) return false;
  }
  return true;
}

}  // namespace scryva
