#pragma once
// Drawing Coons and tensor-product patches: adaptive subdivision into flat, small, evenly
// coloured pieces, each drawn as two Gouraud triangles; a patch that folds over itself is
// drawn again through a depth buffer so that its larger v lies on top.

#include <cstdint>

#include "content/shading/mesh_raster.h"
#include "content/shading/patch_decoder.h"

namespace scryva {

// Tolerances in device pixels (16.16) and the state of one patch.
struct PatchLimits {
  Fixed small_boundary = 3 * kFixedOne;
  Fixed small_inner = 5 * kFixedOne;
  Fixed straight_boundary = kFixedOne;
  Fixed straight_inner = 4 * kFixedOne;
  Fixed uniform_boundary = 4 * kFixedOne;
  Fixed uniform_inner = 4 * kFixedOne;
  // The largest bilinear colour twist that needs no further split (1/32).
  Fixed twist = 2048;
  IntRect area;
  int orientation = 0;  // at p00 of the whole patch: -1, 0 or +1
  bool folded = false;
  bool second_pass = false;
};

// A piece of a patch: its grid points in device space, where it lies in the patch, and what
// is known of its eight control curves (0-3: the curves along u, columns j; 4-7: the curves
// along v, rows i).
struct SubPatch {
  Fixed x[16];
  Fixed y[16];
  const SubPatch* parent = nullptr;
  uint8_t flags = 0;
  uint8_t curves[8] = {};
  Fixed twist = 0;
  Fixed u_lo = 0;
  Fixed u_hi = kFixedOne;
  Fixed v_lo = 0;
  Fixed v_hi = kFixedOne;
};

// Piece flags.
inline constexpr uint8_t kPieceCulled = 2;
inline constexpr uint8_t kPieceInside = 4;
inline constexpr uint8_t kPieceSplitAcrossU = 8;
// Curve flags.
inline constexpr uint8_t kCurveSmall = 1;
inline constexpr uint8_t kCurveStraight = 2;
inline constexpr uint8_t kCurveUniform = 4;
inline constexpr uint8_t kCurveDone = 8;

// Classifies the curve of four points (`first`, stride `stride`) until the `required` bits
// are known.
void FlagPatchCurve(uint8_t& flags, uint8_t required, const SubPatch& piece, int first, int stride,
                    bool boundary, const PatchLimits& limits);

class PatchPainter {
 public:
  // Pieces nest at most this deep; a piece at the cap is drawn as it is, so points that never
  // become small cannot exhaust the stack.
  static constexpr int kMaxDepth = 24;

  PatchPainter(EngineContext& ctx, MeshRaster& raster);

  // Draws one patch: its grid points are mapped through `transform`, its colours are the
  // record's four corner colours. `component_widths`, when given, holds the width of each
  // component's range, against which the colour twist is measured.
  void RenderPatch(const TensorPatch& tensor, const PatchRecord& colors,
                   const FixedMatrix& transform, const Fixed* component_widths = nullptr);

  // Splits made so far (each makes two pieces).
  int64_t Splits() const { return splits_; }

 private:
  void InitWholePatch(SubPatch& piece, const TensorPatch& tensor, const FixedMatrix& transform,
                      Fixed twist) const;
  void Classify(SubPatch& piece) const;
  void FlagPieceCurves(SubPatch& piece, uint8_t required) const;
  void FinishHalf(SubPatch& half) const;
  void SplitAcrossU(const SubPatch& piece, SubPatch& first, SubPatch& second) const;
  void SplitAcrossV(const SubPatch& piece, SubPatch& first, SubPatch& second) const;
  bool SubdividePatch(SubPatch& piece, SubPatch& first, SubPatch& second);
  void DrawPatchPiece(SubPatch& piece, int depth);
  void DrawPiece(const SubPatch& piece);
  void CornerVertex(MeshVertex& vertex, Fixed x, Fixed y, Fixed u, Fixed v) const;

  EngineContext& ctx_;
  MeshRaster& raster_;
  PatchLimits limits_;
  const PatchRecord* colors_ = nullptr;
  int64_t splits_ = 0;
};

}  // namespace scryva
