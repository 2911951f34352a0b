#pragma once
// Writing small paths in tests: coordinates as doubles, converted to 16.16.

#include <cmath>
#include <vector>

#include "raster/packed_path.h"
#include "raster/wide_path_point.h"
#include "tests/support/cairo_reference.h"

namespace scryva::testing {

inline Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

// Appends to a PackedPath and, in parallel, to a list of glyph outline points.
class PathBuilder {
 public:
  explicit PathBuilder(PackedPath& path) : path_(path) {}

  PathBuilder& Move(double x, double y) { return Add(x, y, kPointMove); }
  PathBuilder& Line(double x, double y) { return Add(x, y, kPointLine); }
  PathBuilder& Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    Add(x1, y1, kPointCurve);
    Add(x2, y2, kPointCurve);
    return Add(x3, y3, kPointCurve);
  }
  PathBuilder& Close() { return Add(0, 0, kPointClose); }
  // An axis-aligned rectangle, clockwise in y-down terms.
  PathBuilder& Rect(double x0, double y0, double x1, double y1) {
    return Move(x0, y0).Line(x1, y0).Line(x1, y1).Line(x0, y1).Close();
  }

  const std::vector<WidePathPoint>& Wide() const { return wide_; }

 private:
  PathBuilder& Add(double x, double y, PathPointKind kind) {
    path_.AppendPoint(ToFixed(x), ToFixed(y), kind);
    wide_.push_back(MakeWidePathPoint(ToFixed(x), ToFixed(y), kind));
    return *this;
  }

  PackedPath& path_;
  std::vector<WidePathPoint> wide_;
};

// The path's points as the reference rasteriser takes them, mapped by m (in doubles), with the
// coordinates the packed points really hold.
inline std::vector<ReferenceOp> ReferenceOps(const PackedPath& path,
                                             const FixedMatrix& m = kIdentityMatrix) {
  std::vector<ReferenceOp> ops;
  const auto map = [&](const FixedPoint& p, double& x, double& y) {
    const double ux = p.x / 65536.0;
    const double uy = p.y / 65536.0;
    x = (m.a * ux + m.c * uy + m.tx) / 65536.0;
    y = (m.b * ux + m.d * uy + m.ty) / 65536.0;
  };
  int curve_points = 0;
  for (const PackedPathPoint& point : path) {
    const PathPointKind kind = PackedPointKind(point);
    if (kind == kPointCurve) {
      if (curve_points == 0) ops.push_back({ReferenceOp::kCurve, {}, {}});
      map(UnpackPathPoint(point), ops.back().x[curve_points], ops.back().y[curve_points]);
      curve_points = (curve_points + 1) % 3;
      continue;
    }
    ReferenceOp op;
    op.kind = kind == kPointMove   ? ReferenceOp::kMove
              : kind == kPointLine ? ReferenceOp::kLine
                                   : ReferenceOp::kClose;
    map(UnpackPathPoint(point), op.x[0], op.y[0]);
    ops.push_back(op);
  }
  return ops;
}

}  // namespace scryva::testing
