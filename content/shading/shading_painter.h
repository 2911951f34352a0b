#pragma once
// The base of every shading painter: its paint context, its dictionary, its colour state, the
// matrix with its inverse, and the BBox as a clip path in shading space.

#include <cstdint>

#include "content/shading/shading_color_state.h"
#include "content/shading/shading_dictionary.h"
#include "content/shading/shading_paint_context.h"
#include "raster/packed_path.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class ShadingPainter {
 public:
  // Builds the colour state (code 2 for a function set that does not fit the colour space),
  // sets the matrix and the BBox clip. A painter that can paint nothing is disabled instead:
  // a singular matrix, or no colour space.
  ShadingPainter(const ShadingPaintContext& context, const ShadingDictionary& dictionary,
                 int32_t function_inputs);
  ShadingPainter(const ShadingPainter&) = delete;
  ShadingPainter& operator=(const ShadingPainter&) = delete;
  virtual ~ShadingPainter() = default;

  bool Disabled() const { return disabled_; }
  const ShadingPaintContext& PaintContext() const { return context_; }
  EngineContext& Context() const { return *context_.ctx; }
  const ShadingDictionary& Dictionary() const { return dictionary_; }
  bool HasBackground() const { return has_background_; }
  ShadingColorState& Colors() { return colors_; }

  // Shading space to device space.
  const FixedMatrix& Matrix() const { return matrix_; }
  // Stores the matrix and the inverse of its linear part; disables the painter when the linear
  // part cannot be inverted.
  void SetShadingMatrix(const FixedMatrix& matrix);
  // The centre of device pixel (x, y) in shading space: the inverse linear part applied to
  // (x + 0.5 - tx, y + 0.5 - ty), so the translation never enters the inverse.
  void PixelToShading(int32_t x, int32_t y, double& u, double& v) const;
  // The device step of one pixel in x, in shading space.
  double StepU() const { return inverse_[0]; }
  double StepV() const { return inverse_[1]; }

  // The BBox (within the device area) as a closed path in shading space; empty without one.
  const PackedPath& ClipPath() const { return clip_path_; }

 protected:
  void Disable() { disabled_ = true; }

 private:
  void BuildClipPath();

  bool disabled_ = false;
  ShadingPaintContext context_;
  ShadingDictionary dictionary_;
  bool has_background_ = false;
  ShadingColorState colors_;
  FixedMatrix matrix_;
  // Row-major a b c d of the inverse linear part: u = a x + c y, v = b x + d y.
  double inverse_[4] = {1, 0, 0, 1};
  PackedPath clip_path_;
};

}  // namespace scryva
