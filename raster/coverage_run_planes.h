#pragma once
// The three planes a coverage source hands out by run kind: zeros for empty runs, 255s for
// full ones, and the source's own row of bytes for partial ones. Each coverage source holds
// one set; the row cursor is pointed at the source's row buffer once it has one.

#include "raster/paint_source.h"
#include "raster/plane_records.h"

namespace scryva {

struct CoverageRunPlanes {
  CoverageRunPlanes() {
    zero = ZeroPlane();
    opaque = OpaquePlane();
    zero_cursor = {zero.data, zero.data, zero.origin, zero.steps};
    opaque_cursor = {opaque.data, opaque.data, opaque.origin, opaque.steps};
    row_cursor = {nullptr, nullptr, &kUnboundedIntRect, &kZeroPlaneSteps};
    entries[kRunEmpty] = {&zero_cursor, nullptr, nullptr};
    entries[kRunFull] = {&opaque_cursor, nullptr, nullptr};
    entries[kRunValues] = {&row_cursor, nullptr, nullptr};
  }
  // The entries point into this object.
  CoverageRunPlanes(const CoverageRunPlanes&) = delete;
  CoverageRunPlanes& operator=(const CoverageRunPlanes&) = delete;

  PlaneDescriptor zero;
  PlaneDescriptor opaque;
  PlaneCursor zero_cursor;
  PlaneCursor opaque_cursor;
  PlaneCursor row_cursor;
  PlaneTriple entries[3];
};

}  // namespace scryva
