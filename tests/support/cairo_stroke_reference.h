#pragma once
// The reference stroker of the stroke tests and benchmark: cairo strokes the same path, in user
// space under the same matrix, into an A8 surface.

#include <cstdint>
#include <vector>

#include "tests/support/cairo_reference.h"

namespace scryva::testing {

// Stroke parameters in user units; cap 0 butt, 1 round, 2 square; join 0 miter, 1 round,
// 2 bevel. m maps user space to device pixels (x' = a x + c y + e, y' = b x + d y + f).
struct ReferenceStroke {
  double width = 1;
  int cap = 0;
  int join = 0;
  double miter_limit = 10;
  std::vector<double> dashes;
  double phase = 0;
  double m[6] = {1, 0, 0, 1, 0, 0};
};

// Coverage bytes of a width x height A8 surface, rows top to bottom; ops are in user space.
std::vector<uint8_t> CairoStroke(int width, int height, const std::vector<ReferenceOp>& ops,
                                 const ReferenceStroke& stroke);

// A surface and context kept across many strokes, for benchmarks.
class CairoStroker {
 public:
  CairoStroker(int width, int height);
  CairoStroker(const CairoStroker&) = delete;
  CairoStroker& operator=(const CairoStroker&) = delete;
  ~CairoStroker();

  void Stroke(const std::vector<ReferenceOp>& ops, const ReferenceStroke& stroke);
  // A byte of the surface, after flushing it.
  uint8_t At(int x, int y);

 private:
  struct State;
  State* state_;
};

}  // namespace scryva::testing
