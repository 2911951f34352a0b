#pragma once
// The horizontal and vertical metrics of a CIDFont: "W", "DW", "W2" and "DW2".

#include <cstddef>
#include <cstdint>

#include "fonts/cid_interval_map.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/fixed.h"

namespace scryva {

// Vertical metrics of one CID, in em units: the vertical advance and the position of the
// vertical origin relative to the horizontal one.
struct CidVerticalMetrics {
  Fixed w1y = 0;
  Fixed vx = 0;
  Fixed vy = 0;
};

class CidMetrics {
 public:
  // Reads the metrics of a CIDFont dictionary. Runtime code 2 for a malformed "W" or "W2".
  explicit CidMetrics(const PdfObject& cid_font);

  Fixed Advance(uint32_t cid) const;
  // For vertical writing: W2's entry, else DW2 with the origin at half the advance.
  CidVerticalMetrics Vertical(uint32_t cid, Fixed advance) const;

  Fixed DefaultWidth() const { return default_width_; }
  // Whether "W" gives any width at all, and whether it gives one for `cid`.
  bool HasWidths() const { return widths_.RunCount() != 0; }
  bool HasWidth(uint32_t cid) const { return widths_.Find(cid) != nullptr; }
  size_t MemorySize() const { return widths_.MemorySize() + vertical_.MemorySize(); }

 private:
  void ReadWidths(const PdfObject& array);
  void ReadVertical(const PdfObject& array);

  CidIntervalMap<Fixed> widths_;
  CidIntervalMap<CidVerticalMetrics> vertical_;
  Fixed default_width_ = 0;
  // DW2: 0.88 above the baseline, advance -1.0.
  Fixed default_vy_ = 57671;
  Fixed default_w1y_ = -65536;
};

// A 16.16 number of thousandths of an em as a fraction of the em that keeps its fraction:
// (v >> 8) x 16777 >> 16.
Fixed ThousandthsFractionToFixed(Fixed v);

}  // namespace scryva
