#include "tests/support/cairo_reference.h"

#include <cstddef>

#include "tests/support/cairo_path.h"

namespace scryva::testing {

void AddReferencePath(cairo_t* cr, const std::vector<ReferenceOp>& ops) {
  cairo_new_path(cr);
  for (const ReferenceOp& op : ops) {
    switch (op.kind) {
      case ReferenceOp::kMove:
        cairo_move_to(cr, op.x[0], op.y[0]);
        break;
      case ReferenceOp::kLine:
        cairo_line_to(cr, op.x[0], op.y[0]);
        break;
      case ReferenceOp::kCurve:
        cairo_curve_to(cr, op.x[0], op.y[0], op.x[1], op.y[1], op.x[2], op.y[2]);
        break;
      case ReferenceOp::kClose:
        cairo_close_path(cr);
        break;
    }
  }
}

uint8_t A8SurfaceAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  return data[y * cairo_image_surface_get_stride(surface) + x];
}

struct CairoFiller::State {
  cairo_surface_t* surface;
  cairo_t* cr;
};

CairoFiller::CairoFiller(int width, int height)
    : state_(new State{cairo_image_surface_create(CAIRO_FORMAT_A8, width, height), nullptr}) {
  state_->cr = cairo_create(state_->surface);
  cairo_set_antialias(state_->cr, CAIRO_ANTIALIAS_DEFAULT);
}

CairoFiller::~CairoFiller() {
  cairo_destroy(state_->cr);
  cairo_surface_destroy(state_->surface);
  delete state_;
}

void CairoFiller::Fill(const std::vector<ReferenceOp>& ops, bool even_odd) {
  cairo_set_fill_rule(state_->cr, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  AddReferencePath(state_->cr, ops);
  cairo_fill(state_->cr);
}

uint8_t CairoFiller::At(int x, int y) { return A8SurfaceAt(state_->surface, x, y); }

std::vector<uint8_t> CairoFill(int width, int height, const std::vector<ReferenceOp>& ops,
                               bool even_odd) {
  CairoFiller filler(width, height);
  filler.Fill(ops, even_odd);
  std::vector<uint8_t> out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = filler.At(x, y);
  }
  return out;
}

}  // namespace scryva::testing
