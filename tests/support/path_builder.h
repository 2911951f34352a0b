#pragma once
// Writing small paths in tests: coordinates as doubles, converted to 16.16.

#include <cmath>
#include <vector>

#include "raster/packed_path.h"
#include "raster/wide_path_point.h"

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

}  // namespace scryva::testing
