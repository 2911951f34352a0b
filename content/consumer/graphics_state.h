#pragma once
// The graphics state that replay keeps for a consumer; q copies it whole.

#include <cstdint>
#include <optional>

#include "colour/icc/builtin_profiles.h"
#include "content/consumer/lazy_color_space.h"
#include "content/consumer/recorded_color.h"
#include "fonts/pdf_font.h"
#include "raster/stroke_params.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/small_int_array.h"

namespace scryva {

class ContentScope;
class EngineContext;

struct TextState {
  Fixed char_spacing = 0;
  Fixed word_spacing = 0;
  Fixed horizontal_scaling = kFixedOne;
  // Stored negated, so that T* is Td 0 leading.
  Fixed leading = 0;
  int32_t render_mode = 0;
  Fixed rise = 0;
  // Text of hidden optional content, shown in an invisible mode: unlike text that its
  // content makes invisible (a scan's recognised text), it stays hidden in every view.
  bool hidden_content = false;
};

// The user-space clip when the device clip cannot be mapped back: everything.
inline constexpr FixedRect kUnboundedUserClip{static_cast<Fixed>(0x80000001),
                                              static_cast<Fixed>(0x80000001), 0x7FFFFFFF,
                                              0x7FFFFFFF};

class GraphicsState {
 public:
  // The initial state: identity user matrix over `base`, the clip rectangle in device pixels,
  // both colours black in DeviceGray.
  GraphicsState(EngineContext& ctx, const FixedMatrix& base, const IntRect& clip,
                DocumentColorContext* colors);
  GraphicsState(const GraphicsState&) = default;
  GraphicsState& operator=(const GraphicsState&) = default;

  EngineContext& Context() const { return *ctx_; }

  // The paint slots; both sides select DeviceGray at first.
  LazyColorSpace& Paint(bool stroke_side) { return *(stroke_side ? stroke_paint : fill_paint); }
  RecordedColor& Color(bool stroke_side) { return stroke_side ? stroke_color : fill_color; }

  // CS, cs and the device colour operators: unless the side already selects this space, it
  // gets a slot of its own naming it (copy on write); in every case its colour is reset.
  void SetColorSpace(int32_t kind, bool stroke_side, std::optional<ListNamePosition> name);
  // The user matrix becomes `matrix` applied first, then the old user matrix; the device
  // matrix, its inverse and the user-space clip follow.
  void Concat(const FixedMatrix& matrix);
  // A new base matrix (a form run draws in its device space); the derived values follow.
  void SetBaseMatrix(const FixedMatrix& base);
  // A new device clip (16.16), and the user-space clip that follows from it.
  void SetDeviceClip(const FixedRect& device_clip);
  // The current font; runtime code 2 when none is set.
  PdfFont& RequireFont() const;

  // The stroke or fill colour in its resolved space (resolved now when needed).
  FetchedColor CurrentColor(bool stroke_side);
  // Whether stroking and filling would paint the same: equal alphas, equal resolved spaces
  // and equal components.
  bool StrokeMatchesFill();

  EngineContext* ctx_;
  // The document's colour spaces, the list parameter of the run.
  DocumentColorContext* colors;
  // The content whose names the operators use.
  const ContentScope* resources = nullptr;
  CountedHandle<LazyColorSpace> fill_paint;
  CountedHandle<LazyColorSpace> stroke_paint;
  RecordedColor fill_color;
  RecordedColor stroke_color;
  Fixed fill_alpha = kFixedOne;
  Fixed stroke_alpha = kFixedOne;
  int32_t rendering_intent = 1;
  FixedMatrix user_matrix;
  FixedMatrix base_matrix;
  FixedMatrix device_matrix;
  FixedMatrix inverse_matrix;
  bool inverse_valid = false;
  // How lines are stroked: the rasteriser's own record, handed to it as it stands.
  StrokeParams stroke;
  TextState text;
  PdfFontHandle font;
  Fixed font_size = 0;
  bool text_knockout = true;
  bool alpha_is_shape = false;
  int32_t blend_mode = 0;
  bool fill_overprint = false;
  bool stroke_overprint = false;
  FixedRect device_clip;
  FixedRect user_clip;

 private:
  void UpdateDerived();
};

}  // namespace scryva
