#include "tests/support/cairo_stroke_reference.h"

#include <cstddef>

#include "tests/support/cairo_path.h"

namespace scryva::testing {

struct CairoStroker::State {
  cairo_surface_t* surface;
  cairo_t* cr;
};

CairoStroker::CairoStroker(int width, int height)
    : state_(new State{cairo_image_surface_create(CAIRO_FORMAT_A8, width, height), nullptr}) {
  state_->cr = cairo_create(state_->surface);
}

CairoStroker::~CairoStroker() {
  cairo_destroy(state_->cr);
  cairo_surface_destroy(state_->surface);
  delete state_;
}

void CairoStroker::Stroke(const std::vector<ReferenceOp>& ops, const ReferenceStroke& s) {
  cairo_t* cr = state_->cr;
  cairo_save(cr);
  cairo_matrix_t m;
  cairo_matrix_init(&m, s.m[0], s.m[1], s.m[2], s.m[3], s.m[4], s.m[5]);
  cairo_set_matrix(cr, &m);
  AddReferencePath(cr, ops);
  cairo_set_line_width(cr, s.width);
  cairo_set_line_cap(cr, s.cap == 1 ? CAIRO_LINE_CAP_ROUND
                         : s.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                      : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, s.join == 1 ? CAIRO_LINE_JOIN_ROUND
                          : s.join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                        : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, s.miter_limit);
  cairo_set_dash(cr, s.dashes.data(), static_cast<int>(s.dashes.size()), s.phase);
  cairo_stroke(cr);
  cairo_restore(cr);
}

uint8_t CairoStroker::At(int x, int y) { return A8SurfaceAt(state_->surface, x, y); }

std::vector<uint8_t> CairoStroke(int width, int height, const std::vector<ReferenceOp>& ops,
                                 const ReferenceStroke& stroke) {
  CairoStroker stroker(width, height);
  stroker.Stroke(ops, stroke);
  std::vector<uint8_t> out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = stroker.At(x, y);
  }
  return out;
}

}  // namespace scryva::testing
