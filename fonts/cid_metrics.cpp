#include "fonts/cid_metrics.h"

#include "fonts/simple_font.h"
#include "pdf/objects/object_cursors.h"
#include "runtime/engine_error.h"
#include "runtime/heap_vector.h"

namespace scryva {
namespace {

// The integer part of a number (toward zero); runtime code 2 for anything else.
int64_t IntegerPartOf(const PdfObject& number) {
  const PdfValue& value = number.Value();
  if (value.type == kValueInteger) return value.payload.integer;
  if (value.type == kValueReal) return value.payload.real / kFixedOne;
  ThrowRuntimeError(number.Context(), kMalformed);
}

int64_t IntegerAt(const PdfObject& array, int64_t index) {
  const PdfObject element = array.At(index);
  if (element.Type() != kValueInteger) ThrowRuntimeError(array.Context(), kMalformed);
  return element.Value().payload.integer;
}

Fixed ThousandthsAt(const PdfObject& array, int64_t index) {
  return ThousandthsToFixed(IntegerPartOf(array.At(index)));
}

Fixed FractionAt(const PdfObject& array, int64_t index) {
  return ThousandthsFractionToFixed(array.FixedAt(index));
}

}  // namespace

Fixed ThousandthsFractionToFixed(Fixed v) {
  // |v >> 8| < 2^23 and 16777 < 2^15: the product fits easily in 64 bits, and the result
  // in 32.
  return static_cast<Fixed>((int64_t{v >> 8} * 16777) >> 16);
}

CidMetrics::CidMetrics(const PdfObject& cid_font)
    : widths_(cid_font.Context()), vertical_(cid_font.Context()) {
  // Writers store DW as a real too: its integer part.
  const PdfObject dw = cid_font.Get("DW");
  default_width_ = ThousandthsToFixed(dw.IsNull() ? 1000 : IntegerPartOf(dw));
  if (const PdfObject w = cid_font.Get("W"); !w.IsNull()) ReadWidths(w.AsArray());
  widths_.Finish();
  if (const PdfObject dw2 = cid_font.Get("DW2"); !dw2.IsNull()) {
    const PdfObject array = dw2.AsArray();
    default_vy_ = ThousandthsToFixed(IntegerPartOf(array.At(0)));
    default_w1y_ = ThousandthsToFixed(IntegerPartOf(array.At(1)));
  }
  if (const PdfObject w2 = cid_font.Get("W2"); !w2.IsNull()) ReadVertical(w2.AsArray());
  vertical_.Finish();
}

void CidMetrics::ReadWidths(const PdfObject& array) {
  EngineContext& ctx = array.Context();
  const int64_t count = static_cast<int64_t>(array.Count());
  HeapVector<Fixed> run(ctx);
  for (int64_t j = 0; j < count;) {
    const int64_t first = IntegerAt(array, j);
    const PdfObject next = array.At(j + 1);
    if (next.Type() == kValueInteger) {
      widths_.AddRange(first, next.Value().payload.integer, ThousandthsAt(array, j + 2));
      j += 3;
    } else if (next.Type() == kValueArray) {
      run.Clear();
      // In order with a cursor: a run may hold tens of thousands of widths.
      for (ArrayCursor cursor(next); !cursor.AtEnd(); ++cursor) {
        run.PushBack(ThousandthsToFixed(IntegerPartOf(cursor.Get())));
      }
      widths_.AddSequence(first, run.Data(), run.Size());
      j += 2;
    } else {
      ThrowRuntimeError(ctx, kMalformed);
    }
  }
}

void CidMetrics::ReadVertical(const PdfObject& array) {
  EngineContext& ctx = array.Context();
  const int64_t count = static_cast<int64_t>(array.Count());
  HeapVector<CidVerticalMetrics> run(ctx);
  for (int64_t j = 0; j < count;) {
    const int64_t first = IntegerAt(array, j);
    const PdfObject next = array.At(j + 1);
    if (next.Type() == kValueInteger) {
      const CidVerticalMetrics metrics{FractionAt(array, j + 2), FractionAt(array, j + 3),
                                       FractionAt(array, j + 4)};
      vertical_.AddRange(first, next.Value().payload.integer, metrics);
      j += 5;
    } else if (next.Type() == kValueArray) {
      run.Clear();
      // A trailing incomplete triple is ignored.
      for (size_t i = 0; i + 3 <= next.Count(); i += 3) {
        const int64_t at = static_cast<int64_t>(i);
        run.PushBack(CidVerticalMetrics{FractionAt(next, at), FractionAt(next, at + 1),
                                        FractionAt(next, at + 2)});
      }
      vertical_.AddSequence(first, run.Data(), run.Size());
      j += 2;
    } else {
      ThrowRuntimeError(ctx, kMalformed);
    }
  }
}

Fixed CidMetrics::Advance(uint32_t cid) const {
  const Fixed* width = widths_.Find(cid);
  return width != nullptr ? *width : default_width_;
}

CidVerticalMetrics CidMetrics::Vertical(uint32_t cid, Fixed advance) const {
  if (const CidVerticalMetrics* metrics = vertical_.Find(cid)) return *metrics;
  return CidVerticalMetrics{default_w1y_, advance / 2, default_vy_};
}

}  // namespace scryva
