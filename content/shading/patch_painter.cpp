#include "content/shading/patch_painter.h"

#include <algorithm>
#include <optional>

#include "runtime/fixed_point.h"
#include "runtime/line_intersection.h"
#include "runtime/stack_depth.h"

namespace scryva {
namespace {

// Sign of the cross product of (a - o) and (b - o).
int Orientation(Fixed ox, Fixed oy, Fixed ax, Fixed ay, Fixed bx, Fixed by) {
  const Fixed ux = FixedSubSaturated(ax, ox);
  const Fixed uy = FixedSubSaturated(ay, oy);
  const Fixed vx = FixedSubSaturated(bx, ox);
  const Fixed vy = FixedSubSaturated(by, oy);
  return SignOf(NormalizedDot(ux, uy, vy, FixedNegate(vx)));
}

int CornerOrientation(const SubPatch& p, int corner, int a, int b) {
  return Orientation(p.x[corner], p.y[corner], p.x[a], p.y[a], p.x[b], p.y[b]);
}

// The orientations at p00, p03, p33 and p30, each from its two neighbours in turn.
void CornerOrientations(const SubPatch& p, int out[4]) {
  out[0] = CornerOrientation(p, 0, 1, 4);
  out[1] = CornerOrientation(p, 3, 7, 2);
  out[2] = CornerOrientation(p, 15, 14, 11);
  out[3] = CornerOrientation(p, 12, 8, 13);
}

// Halves a cubic at its midpoint; out receives seven points (the shared midpoint at 3).
void HalveCubic(const Fixed* in, int stride, Fixed* out) {
  const int64_t p0 = in[0];
  const int64_t p1 = in[stride];
  const int64_t p2 = in[2 * stride];
  const int64_t p3 = in[3 * stride];
  const int64_t a = (p0 + p1) >> 1;
  const int64_t b = (p1 + p2) >> 1;
  const int64_t c = (p2 + p3) >> 1;
  const int64_t ab = (a + b) >> 1;
  const int64_t bc = (b + c) >> 1;
  out[0] = static_cast<Fixed>(p0);
  out[1] = static_cast<Fixed>(a);
  out[2] = static_cast<Fixed>(ab);
  out[3] = static_cast<Fixed>((ab + bc) >> 1);
  out[4] = static_cast<Fixed>(bc);
  out[5] = static_cast<Fixed>(c);
  out[6] = static_cast<Fixed>(p3);
}

}  // namespace

void FlagPatchCurve(uint8_t& flags, uint8_t required, const SubPatch& piece, int first, int stride,
                    bool boundary, const PatchLimits& limits) {
  if ((flags & required) == required) return;
  int64_t px[4];
  int64_t py[4];
  for (int k = 0; k < 4; ++k) {
    px[k] = piece.x[first + k * stride];
    py[k] = piece.y[first + k * stride];
  }
  if ((flags & kCurveSmall) == 0) {
    const Fixed small = boundary ? limits.small_boundary : limits.small_inner;
    const auto [x_lo, x_hi] = std::minmax({px[0], px[1], px[2], px[3]});
    const auto [y_lo, y_hi] = std::minmax({py[0], py[1], py[2], py[3]});
    if (x_hi - x_lo <= small && y_hi - y_lo <= small) flags |= kCurveSmall | kCurveDone;
  }
  if ((flags & kCurveStraight) == 0) {
    const Fixed straight = boundary ? limits.straight_boundary : limits.straight_inner;
    const Fixed dx = SaturateToFixed(px[3] - px[0]);
    const Fixed dy = SaturateToFixed(py[3] - py[0]);
    const Fixed length = FixedHypot(dx, dy);
    bool is_straight = false;
    if (length < straight) {
      is_straight = Abs64(px[1] - px[0]) + Abs64(py[1] - py[0]) <= straight &&
                    Abs64(px[2] - px[0]) + Abs64(py[2] - py[0]) <= straight;
    } else {
      // Distances of the inner points from the chord, along its unit normal.
      const Fixed ux = FixedDiv(dx, length);
      const Fixed uy = FixedDiv(dy, length);
      int64_t farthest = 0;
      for (int k = 1; k <= 2; ++k) {
        const int64_t d = Abs64(int64_t{FixedMul(SaturateToFixed(py[k] - py[0]), ux)} -
                                FixedMul(SaturateToFixed(px[k] - px[0]), uy));
        farthest = std::max(farthest, d);
      }
      is_straight = farthest <= straight;
    }
    if (is_straight) flags |= kCurveStraight;
  }
  if ((flags & kCurveStraight) != 0 && (flags & kCurveUniform) == 0) {
    const Fixed uniform = boundary ? limits.uniform_boundary : limits.uniform_inner;
    const int64_t d1 = Abs64(px[1] - (2 * px[0] + px[3]) / 3) + Abs64(py[1] - (2 * py[0] + py[3]) / 3);
    const int64_t d2 = Abs64(px[2] - (px[0] + 2 * px[3]) / 3) + Abs64(py[2] - (py[0] + 2 * py[3]) / 3);
    if (d1 <= uniform && d2 <= uniform) flags |= kCurveUniform | kCurveDone;
  }
}

PatchPainter::PatchPainter(EngineContext& ctx, MeshRaster& raster) : ctx_(ctx), raster_(raster) {}

void PatchPainter::Classify(SubPatch& piece) const {
  if ((piece.flags & (kPieceCulled | kPieceInside)) != 0) return;
  const auto [x_lo, x_hi] = std::minmax_element(piece.x, piece.x + 16);
  const auto [y_lo, y_hi] = std::minmax_element(piece.y, piece.y + 16);
  // Floor and ceiling in pixels, grown by two pixels for the conservative edges.
  const int64_t bx0 = (int64_t{*x_lo} >> 16) - 2;
  const int64_t by0 = (int64_t{*y_lo} >> 16) - 2;
  const int64_t bx1 = std::min<int64_t>((int64_t{*x_hi} + 0xFFFF) >> 16, 32767) + 2;
  const int64_t by1 = std::min<int64_t>((int64_t{*y_hi} + 0xFFFF) >> 16, 32767) + 2;
  const IntRect& a = limits_.area;
  if (bx0 >= a.x0 && by0 >= a.y0 && bx1 <= a.x1 && by1 <= a.y1) {
    piece.flags |= kPieceInside;
  } else if (bx1 <= a.x0 || by1 <= a.y0 || bx0 >= a.x1 || by0 >= a.y1) {
    piece.flags |= kPieceCulled;
  }
}

void PatchPainter::FlagPieceCurves(SubPatch& piece, uint8_t required) const {
  uint8_t* c = piece.curves;
  FlagPatchCurve(c[0], required, piece, 0, 4, piece.v_lo == 0, limits_);
  FlagPatchCurve(c[3], required, piece, 3, 4, piece.v_hi == kFixedOne, limits_);
  if ((c[0] & c[3] & kCurveDone) != 0) {
    FlagPatchCurve(c[1], required, piece, 1, 4, false, limits_);
    FlagPatchCurve(c[2], required, piece, 2, 4, false, limits_);
  }
  FlagPatchCurve(c[4], required, piece, 0, 1, piece.u_lo == 0, limits_);
  FlagPatchCurve(c[7], required, piece, 12, 1, piece.u_hi == kFixedOne, limits_);
  if ((c[4] & c[7] & kCurveDone) != 0) {
    FlagPatchCurve(c[5], required, piece, 4, 1, false, limits_);
    FlagPatchCurve(c[6], required, piece, 8, 1, false, limits_);
  }
}

void PatchPainter::FinishHalf(SubPatch& half) const {
  Classify(half);
  if ((half.flags & kPieceCulled) == 0) FlagPieceCurves(half, kCurveDone);
}

void PatchPainter::SplitAcrossU(const SubPatch& piece, SubPatch& first, SubPatch& second) const {
  Fixed halves[7];
  for (int j = 0; j < 4; ++j) {
    for (int axis = 0; axis < 2; ++axis) {
      const Fixed* in = axis == 0 ? piece.x : piece.y;
      HalveCubic(in + j, 4, halves);
      Fixed* a = axis == 0 ? first.x : first.y;
      Fixed* b = axis == 0 ? second.x : second.y;
      for (int i = 0; i < 4; ++i) {
        a[4 * i + j] = halves[i];
        b[4 * i + j] = halves[3 + i];
      }
    }
  }
  const Fixed middle = piece.u_lo + (piece.u_hi - piece.u_lo) / 2;
  const uint8_t all_v = piece.curves[4] & piece.curves[5] & piece.curves[6] & piece.curves[7];
  for (SubPatch* half : {&first, &second}) {
    half->parent = &piece;
    half->flags = static_cast<uint8_t>((piece.flags & kPieceInside) | kPieceSplitAcrossU);
    half->twist = piece.twist / 2;
    half->v_lo = piece.v_lo;
    half->v_hi = piece.v_hi;
    for (int k = 0; k < 4; ++k) half->curves[k] = piece.curves[k];
    for (int k = 4; k < 8; ++k) half->curves[k] = all_v;
  }
  first.u_lo = piece.u_lo;
  first.u_hi = middle;
  second.u_lo = middle;
  second.u_hi = piece.u_hi;
  first.curves[4] = piece.curves[4];
  second.curves[7] = piece.curves[7];
  FinishHalf(first);
  FinishHalf(second);
}

void PatchPainter::SplitAcrossV(const SubPatch& piece, SubPatch& first, SubPatch& second) const {
  Fixed halves[7];
  for (int i = 0; i < 4; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      const Fixed* in = axis == 0 ? piece.x : piece.y;
      HalveCubic(in + 4 * i, 1, halves);
      Fixed* a = axis == 0 ? first.x : first.y;
      Fixed* b = axis == 0 ? second.x : second.y;
      for (int j = 0; j < 4; ++j) {
        a[4 * i + j] = halves[j];
        b[4 * i + j] = halves[3 + j];
      }
    }
  }
  const Fixed middle = piece.v_lo + (piece.v_hi - piece.v_lo) / 2;
  const uint8_t all_u = piece.curves[0] & piece.curves[1] & piece.curves[2] & piece.curves[3];
  for (SubPatch* half : {&first, &second}) {
    half->parent = &piece;
    half->flags = static_cast<uint8_t>(piece.flags & kPieceInside);
    half->twist = piece.twist / 2;
    half->u_lo = piece.u_lo;
    half->u_hi = piece.u_hi;
    for (int k = 0; k < 4; ++k) half->curves[k] = all_u;
    for (int k = 4; k < 8; ++k) half->curves[k] = piece.curves[k];
  }
  first.v_lo = piece.v_lo;
  first.v_hi = middle;
  second.v_lo = middle;
  second.v_hi = piece.v_hi;
  first.curves[0] = piece.curves[0];
  second.curves[3] = piece.curves[3];
  FinishHalf(first);
  FinishHalf(second);
}

bool PatchPainter::SubdividePatch(SubPatch& piece, SubPatch& first, SubPatch& second) {
  if (!limits_.second_pass && CornerOrientation(piece, 0, 1, 4) != limits_.orientation) {
    limits_.folded = true;
    return false;
  }
  const bool after_u = (piece.flags & kPieceSplitAcrossU) != 0;
  const uint8_t u_done = piece.curves[0] & piece.curves[1] & piece.curves[2] & piece.curves[3];
  const uint8_t v_done = piece.curves[4] & piece.curves[5] & piece.curves[6] & piece.curves[7];
  const bool need_u = (u_done & kCurveDone) == 0;
  const bool need_v = (v_done & kCurveDone) == 0;
  bool across_u = false;
  bool split = false;
  if (after_u ? need_v : need_u) {
    across_u = !after_u;
    split = true;
  } else if (after_u ? need_u : need_v) {
    across_u = after_u;
    split = true;
  }
  if (!split) {
    FlagPieceCurves(piece, kCurveSmall);
    const uint8_t* c = piece.curves;
    const uint8_t all_small = c[0] & c[3] & c[4] & c[7] & kCurveSmall;
    if (all_small != 0) return false;
    const bool some_small = ((c[0] | c[3] | c[4] | c[7]) & kCurveSmall) != 0;
    int corners[4];
    CornerOrientations(piece, corners);
    const bool even = corners[0] == corners[1] && corners[1] == corners[2] && corners[2] == corners[3];
    if (piece.twist <= limits_.twist && (some_small || even)) return false;
    across_u = !after_u;
  }
  ++splits_;
  if (across_u) {
    SplitAcrossU(piece, first, second);
  } else {
    SplitAcrossV(piece, first, second);
  }
  return true;
}

void PatchPainter::CornerVertex(MeshVertex& vertex, Fixed x, Fixed y, Fixed u, Fixed v) const {
  vertex.x = x;
  vertex.y = y;
  vertex.depth = v;
  const int n = raster_.ComponentCount();
  const Fixed nu = kFixedOne - u;
  const Fixed nv = kFixedOne - v;
  for (int k = 0; k < n; ++k) {
    const int64_t upper = int64_t{FixedMul(colors_->colors[2][k], u)} + FixedMul(colors_->colors[1][k], nu);
    const int64_t lower = int64_t{FixedMul(colors_->colors[3][k], u)} + FixedMul(colors_->colors[0][k], nu);
    vertex.components[k] =
        SaturateToFixed(int64_t{FixedMul(SaturateToFixed(upper), v)} + FixedMul(SaturateToFixed(lower), nv));
  }
}

namespace {

// Boundary curve slots and the chord of each: u-curve 0 runs p00-p30, u-curve 3 p03-p33,
// v-curve 0 p00-p03, v-curve 3 p30-p33.
constexpr int kBoundaryCurves[4] = {0, 3, 4, 7};
constexpr int kChordEnds[4][2] = {{0, 12}, {3, 15}, {0, 3}, {12, 15}};

Fixed CurveParameter(const SubPatch& p, int boundary) {
  switch (boundary) {
    case 0: return p.v_lo;
    case 1: return p.v_hi;
    case 2: return p.u_lo;
    default: return p.u_hi;
  }
}

// The farthest ancestor whose matching curve is flat and lies where this piece's does: the
// neighbour on that side was drawn against that ancestor's chord.
const SubPatch* FlatAncestor(const SubPatch& piece, int boundary) {
  const SubPatch* found = &piece;
  const Fixed at = CurveParameter(piece, boundary);
  for (const SubPatch* p = piece.parent; p != nullptr; p = p->parent) {
    if ((p->curves[kBoundaryCurves[boundary]] & kCurveDone) == 0) break;
    if (CurveParameter(*p, boundary) != at) break;
    found = p;
  }
  return found;
}

FixedPoint ChordEnd(const SubPatch& p, int boundary, int end) {
  const int index = kChordEnds[boundary][end];
  return {p.x[index], p.y[index]};
}

}  // namespace

void PatchPainter::DrawPiece(const SubPatch& piece) {
  // Corners: p00, p03, p33, p30 and the two boundaries meeting at each.
  constexpr int kCornerIndex[4] = {0, 3, 15, 12};
  constexpr int kCornerCurves[4][2] = {{0, 2}, {1, 2}, {1, 3}, {0, 3}};
  const SubPatch* ancestors[4];
  for (int b = 0; b < 4; ++b) ancestors[b] = FlatAncestor(piece, b);
  const int64_t reach = 4 * int64_t{std::max(limits_.straight_boundary, limits_.straight_inner)};
  FixedPoint corner[4];
  for (int k = 0; k < 4; ++k) {
    corner[k] = {piece.x[kCornerIndex[k]], piece.y[kCornerIndex[k]]};
    const int b1 = kCornerCurves[k][0];
    const int b2 = kCornerCurves[k][1];
    if (ancestors[b1] == ancestors[b2]) continue;
    const FixedPoint a0 = ChordEnd(*ancestors[b1], b1, 0);
    const FixedPoint a1 = ChordEnd(*ancestors[b1], b1, 1);
    const FixedPoint c0 = ChordEnd(*ancestors[b2], b2, 0);
    const FixedPoint c1 = ChordEnd(*ancestors[b2], b2, 1);
    std::optional<FixedPoint> moved;
    if (a0 == c0 || a0 == c1) {
      moved = a0;
    } else if (a1 == c0 || a1 == c1) {
      moved = a1;
    } else {
      moved = IntersectLines(a0, a1, c0, c1);
    }
    if (!moved) continue;
    const int64_t distance = Abs64(int64_t{moved->x} - corner[k].x) + Abs64(int64_t{moved->y} - corner[k].y);
    if (distance <= reach) corner[k] = *moved;
  }
  MeshVertex v00;
  MeshVertex v03;
  MeshVertex v33;
  MeshVertex v30;
  CornerVertex(v00, corner[0].x, corner[0].y, piece.u_lo, piece.v_lo);
  CornerVertex(v03, corner[1].x, corner[1].y, piece.u_lo, piece.v_hi);
  CornerVertex(v33, corner[2].x, corner[2].y, piece.u_hi, piece.v_hi);
  CornerVertex(v30, corner[3].x, corner[3].y, piece.u_hi, piece.v_lo);
  raster_.PaintQuad(v00, v03, v33, v30, nullptr);
}

void PatchPainter::DrawPatchPiece(SubPatch& piece, int depth) {
  if (limits_.folded || (piece.flags & kPieceCulled) != 0) return;
  CheckStackDepth(ctx_);
  if (depth < kMaxDepth) {
    SubPatch first;
    SubPatch second;
    if (SubdividePatch(piece, first, second)) {
      DrawPatchPiece(first, depth + 1);
      DrawPatchPiece(second, depth + 1);
      return;
    }
  }
  if (limits_.folded) return;
  DrawPiece(piece);
}

void PatchPainter::InitWholePatch(SubPatch& piece, const TensorPatch& tensor,
                                  const FixedMatrix& transform, Fixed twist) const {
  for (int i = 0; i < 16; ++i) {
    const FixedPoint p = TransformPoint(transform, {tensor.x[i], tensor.y[i]});
    piece.x[i] = p.x;
    piece.y[i] = p.y;
  }
  piece.parent = nullptr;
  piece.flags = 0;
  for (uint8_t& c : piece.curves) c = 0;
  piece.twist = twist;
  piece.u_lo = 0;
  piece.u_hi = kFixedOne;
  piece.v_lo = 0;
  piece.v_hi = kFixedOne;
  Classify(piece);
  if ((piece.flags & kPieceCulled) == 0) FlagPieceCurves(piece, kCurveDone);
}

void PatchPainter::RenderPatch(const TensorPatch& tensor, const PatchRecord& colors,
                               const FixedMatrix& transform, const Fixed* component_widths) {
  raster_.DropDepthBuffer();
  colors_ = &colors;
  limits_ = PatchLimits{};
  limits_.area = raster_.Area();
  int64_t twist = 0;
  for (int k = 0; k < raster_.ComponentCount(); ++k) {
    int64_t t = Abs64(int64_t{colors.colors[0][k]} + colors.colors[2][k] - colors.colors[1][k] -
                      colors.colors[3][k]) / 2;
    if (component_widths != nullptr && component_widths[k] > 0) {
      t = (t << 16) / component_widths[k];
    }
    twist = std::max(twist, t);
  }
  const Fixed patch_twist = SaturateToFixed(twist);

  SubPatch whole;
  InitWholePatch(whole, tensor, transform, patch_twist);
  int corners[4];
  CornerOrientations(whole, corners);
  limits_.orientation = corners[0];
  if (corners[1] != corners[0] || corners[2] != corners[0] || corners[3] != corners[0]) {
    limits_.folded = true;
  }
  DrawPatchPiece(whole, 0);
  if (!limits_.folded) return;

  // Second pass: finer inner tolerances and the depth test, so that the larger v wins where
  // the patch overlaps itself.
  const auto [x_lo, x_hi] = std::minmax_element(whole.x, whole.x + 16);
  const auto [y_lo, y_hi] = std::minmax_element(whole.y, whole.y + 16);
  raster_.UseDepthBuffer({*x_lo >> 16, *y_lo >> 16,
                          static_cast<int32_t>(std::min<int64_t>((int64_t{*x_hi} + 0xFFFF) >> 16, 32767)),
                          static_cast<int32_t>(std::min<int64_t>((int64_t{*y_hi} + 0xFFFF) >> 16, 32767))});
  limits_.small_inner = limits_.small_boundary;
  limits_.straight_inner = limits_.straight_boundary;
  limits_.uniform_inner = limits_.uniform_boundary;
  limits_.folded = false;
  limits_.second_pass = true;
  InitWholePatch(whole, tensor, transform, patch_twist);
  DrawPatchPiece(whole, 0);
  raster_.DropDepthBuffer();
}

}  // namespace scryva
