#pragma once
// The reference rasteriser of the raster tests and benchmarks: cairo fills the same path into
// an A8 surface.

#include <cstdint>
#include <vector>

namespace scryva::testing {

// One path operation in device pixels; a curve uses all three points.
struct ReferenceOp {
  enum Kind { kMove, kLine, kCurve, kClose } kind = kMove;
  double x[3] = {};
  double y[3] = {};
};

// Coverage bytes of a width x height A8 surface (rows top to bottom, no padding), the path
// filled with antialiasing by the nonzero or even-odd rule.
std::vector<uint8_t> CairoFill(int width, int height, const std::vector<ReferenceOp>& ops,
                               bool even_odd);

// A surface and context kept across many fills, for benchmarks.
class CairoFiller {
 public:
  CairoFiller(int width, int height);
  CairoFiller(const CairoFiller&) = delete;
  CairoFiller& operator=(const CairoFiller&) = delete;
  ~CairoFiller();

  void Fill(const std::vector<ReferenceOp>& ops, bool even_odd);
  // A byte of the surface, after flushing it.
  uint8_t At(int x, int y);

 private:
  struct State;
  State* state_;
};

}  // namespace scryva::testing
