#pragma once
// The lookup-table tags of a profile (A2B0..A2B2, B2A0..B2A2): the legacy 8- and 16-bit
// tables and the A-to-B and B-to-A elements.

#include <cstddef>
#include <cstdint>

#include "colour/icc/color_matrix.h"
#include "colour/icc/icc_curve.h"
#include "colour/icc/icc_sample_table.h"
#include "runtime/counted_handle.h"
#include "runtime/heap_vector.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class IccReader;

// Grid samples of every table are stored output-fastest, then the last input, ..., the first
// input slowest.
class IccLutTag : public CountedObject {
 public:
  virtual bool IsLegacy() const = 0;
  virtual size_t MemorySize() const = 0;

  uint64_t position = 0;  // of the tag's type signature in the data source
  int32_t inputs = 0;
  int32_t outputs = 0;

 protected:
  IccLutTag() = default;
};

using IccLutTagHandle = CountedHandle<IccLutTag>;

// 'mft1' and 'mft2': input tables, a 3x3 matrix, one grid, output tables.
class IccLutTransform : public IccLutTag {
 public:
  bool IsLegacy() const override { return true; }
  size_t MemorySize() const override;
  // True for 'mft1'.
  virtual bool IsEightBit() const = 0;

  int32_t grid_points = 0;  // per input, the same for all
  ColorMatrix matrix;       // offsets 0
  HeapVector<SharedTableHandle> input_tables;
  HeapVector<SharedTableHandle> output_tables;
  SharedTableHandle clut;

 protected:
  explicit IccLutTransform(EngineContext& ctx) : input_tables(ctx), output_tables(ctx) {}
};

class IccLut8 final : public IccLutTransform {
 public:
  explicit IccLut8(EngineContext& ctx) : IccLutTransform(ctx) {}
  bool IsEightBit() const override { return true; }
};

class IccLut16 final : public IccLutTransform {
 public:
  explicit IccLut16(EngineContext& ctx) : IccLutTransform(ctx) {}
  bool IsEightBit() const override { return false; }
};

// 'mAB ' and 'mBA ': A curves, a grid, M curves, a matrix with offsets, B curves, each
// optional (empty vectors and handles when absent; the matrix is the identity then).
class IccLutAB : public IccLutTag {
 public:
  bool IsLegacy() const override { return false; }
  size_t MemorySize() const override;
  // True for 'mAB '.
  virtual bool IsAToB() const = 0;

  IntArray grid_points;  // one count per input; empty without a grid
  HeapVector<IccCurveHandle> a_curves;
  HeapVector<IccCurveHandle> b_curves;
  HeapVector<IccCurveHandle> m_curves;
  SharedTableHandle clut;
  ColorMatrix matrix = ColorMatrix::Identity();

 protected:
  explicit IccLutAB(EngineContext& ctx)
      : grid_points(ctx), a_curves(ctx), b_curves(ctx), m_curves(ctx) {}
};

class IccLutAToB final : public IccLutAB {
 public:
  explicit IccLutAToB(EngineContext& ctx) : IccLutAB(ctx) {}
  bool IsAToB() const override { return true; }
};

class IccLutBToA final : public IccLutAB {
 public:
  explicit IccLutBToA(EngineContext& ctx) : IccLutAB(ctx) {}
  bool IsAToB() const override { return false; }
};

// The most channels a table may have; more is runtime code 5.
inline constexpr int32_t kMaxLutChannels = 4;
// The largest legacy input or output table.
inline constexpr uint32_t kMaxLegacyTableEntries = 4096;

// Reads the lookup-table element at the reader's position. `pcs_illuminant` (X, Y, Z) is
// what an A-to-B or B-to-A matrix is normalised against. Runtime code 2 for another element
// type, a channel count of 0, a grid of fewer than 2 points, legacy tables of fewer than 2
// or more than 4096 entries, a matrix beside a B set of other than 3 curves, a precision
// other than 1 or 2, a table without grid whose channel counts differ, a grid of more than
// 2^24 samples or beyond the data, or short data; code 5 for 5 channels or more.
IccLutTagHandle ReadIccLutTag(IccReader& reader, const Fixed pcs_illuminant[3]);

// An 8-bit legacy table built in memory: 3 inputs, 3 outputs, an identity matrix and a grid of
// 2 points whose eight corners hold their own coordinates (0 or 1.0 per component). Its input
// and output tables are left empty for its maker to fill.
CountedHandle<IccLut8> MakeIdentityLut(EngineContext& ctx);

// Sums the charges of a vector of counted handles: the vector's own size, one handle per
// slot of its capacity, and what each held object adds when the vector is its only holder.
template <class T>
size_t HandleVectorMemorySize(const HeapVector<T>& handles);

}  // namespace scryva
