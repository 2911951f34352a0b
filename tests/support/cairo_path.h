#pragma once
// What the cairo fill and stroke references share: replaying a reference path into a context
// and reading a byte back from an A8 surface.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "tests/support/cairo_reference.h"

namespace scryva::testing {

// Starts a new path in `cr` made of `ops`.
void AddReferencePath(cairo_t* cr, const std::vector<ReferenceOp>& ops);
// A byte of an A8 surface, after flushing it.
uint8_t A8SurfaceAt(cairo_surface_t* surface, int x, int y);

}  // namespace scryva::testing
