#pragma once
// Tone curves of ICC profiles: gamma, the parametric functions, identity and sampled tables.

#include <cstddef>
#include <cstdint>

#include "colour/icc/icc_sample_table.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"

namespace scryva {

class IccReader;

enum class IccCurveKind : int32_t {
  kGamma = 0,
  kParametric1 = 1,  // (a x + b)^g above -b/a, else 0
  kParametric2 = 2,  // (a x + b)^g + c above -b/a, else c
  kParametric3 = 3,  // (a x + b)^g from d on, else c x
  kParametric4 = 4,  // (a x + b)^g + e from d on, else c x + f
  kIdentity = 5,
  kSampled = 6,
};

struct IccCurve final : public CountedObject {
  explicit IccCurve(IccCurveKind kind_) : kind(kind_) {}
  // The record and, when this curve is its only holder, its sample table.
  size_t MemorySize() const;

  IccCurveKind kind;
  Fixed g = 0;
  Fixed a = 0;
  Fixed b = 0;
  Fixed c = 0;
  Fixed d = 0;
  Fixed e = 0;
  Fixed f = 0;
  SharedTableHandle samples;  // kSampled only
};

using IccCurveHandle = CountedHandle<IccCurve>;

// The largest 'curv' table the module reads.
inline constexpr uint32_t kMaxCurveEntries = 4096;

// Reads a 'curv' or 'para' element at the reader's position. Runtime code 2 for another
// type, a parametric function type above 4, or more than kMaxCurveEntries entries.
IccCurveHandle ReadCurveTag(IccReader& reader);

}  // namespace scryva
