#include "colour/icc/icc_lut_tag.h"

#include "colour/icc/handle_memory_size.h"
#include "colour/icc/icc_reader.h"
#include "colour/icc/icc_signature.h"
#include "runtime/engine_error.h"

namespace scryva {

template <class T>
size_t HandleVectorMemorySize(const HeapVector<T>& handles) {
  size_t bytes = sizeof(handles) + handles.Capacity() * sizeof(T);
  for (const T& handle : handles) bytes += HandleMemorySize(handle) - sizeof(T);
  return bytes;
}

template size_t HandleVectorMemorySize(const HeapVector<SharedTableHandle>&);
template size_t HandleVectorMemorySize(const HeapVector<IccCurveHandle>&);

size_t IccLutTransform::MemorySize() const {
  return sizeof(*this) + HandleVectorMemorySize(input_tables) - sizeof(input_tables) +
         HandleVectorMemorySize(output_tables) - sizeof(output_tables) + HandleMemorySize(clut) -
         sizeof(clut);
}

size_t IccLutAB::MemorySize() const {
  return sizeof(*this) + grid_points.CapacityBytes() + HandleVectorMemorySize(a_curves) -
         sizeof(a_curves) + HandleVectorMemorySize(b_curves) - sizeof(b_curves) +
         HandleVectorMemorySize(m_curves) - sizeof(m_curves) + HandleMemorySize(clut) -
         sizeof(clut);
}

namespace {

// outputs x the product of the grid counts, refused (code 2) as soon as it passes the cap:
// the product of four 8-bit counts and an output count never overflows 64 bits, but the
// table it describes must still fit what a profile can carry.
uint64_t GridSampleCount(EngineContext& ctx, int32_t outputs, const int32_t* grid, int32_t inputs) {
  uint64_t count = static_cast<uint64_t>(outputs);
  for (int32_t i = 0; i < inputs; ++i) {
    count *= static_cast<uint64_t>(grid[i]);
    if (count > IccSampleTable::kMaxSamples) ThrowRuntimeError(ctx, kMalformed);
  }
  return count;
}

void ReadChannelCounts(IccReader& reader, IccLutTag& tag) {
  EngineContext& ctx = reader.Context();
  tag.inputs = reader.ReadU8();
  tag.outputs = reader.ReadU8();
  if (tag.inputs == 0 || tag.outputs == 0) ThrowRuntimeError(ctx, kMalformed);
  if (tag.inputs > kMaxLutChannels || tag.outputs > kMaxLutChannels) {
    ThrowRuntimeError(ctx, kUnsupported);
  }
}

void ReadLegacyTables(IccReader& reader, HeapVector<SharedTableHandle>& tables, int32_t count,
                      uint32_t entries, int bytes_per_sample) {
  tables.Reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    tables.PushBack(IccSampleTable::Read(reader, entries, bytes_per_sample));
  }
}

void ReadLegacyLut(IccReader& reader, IccLutTransform& lut, bool eight_bit) {
  EngineContext& ctx = reader.Context();
  lut.grid_points = reader.ReadU8();
  if (lut.grid_points < 2) ThrowRuntimeError(ctx, kMalformed);
  reader.Skip(1);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) lut.matrix.m[r][c] = reader.ReadFixed();
  }
  int32_t grid[kMaxLutChannels];
  for (int32_t& count : grid) count = lut.grid_points;
  const uint64_t clut_count = GridSampleCount(ctx, lut.outputs, grid, lut.inputs);
  uint32_t input_entries = 256;
  uint32_t output_entries = 256;
  const int bytes = eight_bit ? 1 : 2;
  if (!eight_bit) {
    input_entries = reader.ReadU16();
    output_entries = reader.ReadU16();
    // Interpolation needs two entries and inversion divides by the step between them.
    if (input_entries < 2 || output_entries < 2 || input_entries > kMaxLegacyTableEntries ||
        output_entries > kMaxLegacyTableEntries) {
      ThrowRuntimeError(ctx, kMalformed);
    }
  }
  ReadLegacyTables(reader, lut.input_tables, lut.inputs, input_entries, bytes);
  lut.clut = IccSampleTable::Read(reader, clut_count, bytes);
  ReadLegacyTables(reader, lut.output_tables, lut.outputs, output_entries, bytes);
}

void ReadCurveSet(IccReader& reader, uint64_t position, int32_t count,
                  HeapVector<IccCurveHandle>& curves) {
  reader.Seek(position);
  curves.Reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) curves.PushBack(ReadCurveTag(reader));
}

// The matrix is kept normalised against the connection space's white when that only means
// rounding the rows (within 65/65536): tables written with a slightly different white must
// still map white to white.
void NormalizeLutMatrix(ColorMatrix& matrix, const Fixed pcs_illuminant[3]) {
  ColorMatrix candidate = matrix;
  if (!candidate.Invert()) return;
  if (!NormalizeColorantMatrix(candidate, pcs_illuminant[0], pcs_illuminant[1],
                               pcs_illuminant[2], 65)) {
    return;
  }
  if (!candidate.Invert()) return;
  matrix = candidate;
}

void ReadAbLut(IccReader& reader, IccLutAB& lut, const Fixed pcs_illuminant[3]) {
  EngineContext& ctx = reader.Context();
  reader.Skip(2);
  uint32_t offsets[5];  // B curves, matrix, M curves, grid, A curves
  for (uint32_t& offset : offsets) offset = reader.ReadU32();
  const bool a_to_b = lut.IsAToB();
  const int32_t b_count = a_to_b ? lut.outputs : lut.inputs;
  const int32_t a_count = a_to_b ? lut.inputs : lut.outputs;
  auto at = [&](uint32_t offset) { return lut.position + offset; };

  if (offsets[0] != 0) ReadCurveSet(reader, at(offsets[0]), b_count, lut.b_curves);
  if (offsets[1] != 0) {
    if (b_count != 3) ThrowRuntimeError(ctx, kMalformed);
    reader.Seek(at(offsets[1]));
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) lut.matrix.m[r][c] = reader.ReadFixed();
    }
    for (int r = 0; r < 3; ++r) lut.matrix.m[r][3] = reader.ReadFixed();
    NormalizeLutMatrix(lut.matrix, pcs_illuminant);
  }
  if (offsets[2] != 0) ReadCurveSet(reader, at(offsets[2]), b_count, lut.m_curves);
  if (offsets[3] != 0) {
    reader.Seek(at(offsets[3]));
    lut.grid_points.Resize(static_cast<size_t>(lut.inputs));
    for (int32_t i = 0; i < 16; ++i) {
      const uint8_t points = reader.ReadU8();
      if (i >= lut.inputs) continue;
      if (points < 2) ThrowRuntimeError(ctx, kMalformed);
      lut.grid_points[static_cast<size_t>(i)] = points;
    }
    const uint8_t precision = reader.ReadU8();
    if (precision != 1 && precision != 2) ThrowRuntimeError(ctx, kMalformed);
    reader.Skip(3);
    const uint64_t count = GridSampleCount(ctx, lut.outputs, lut.grid_points.Data(), lut.inputs);
    lut.clut = IccSampleTable::Read(reader, count, precision);
  } else if (lut.inputs != lut.outputs) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (offsets[4] != 0) ReadCurveSet(reader, at(offsets[4]), a_count, lut.a_curves);
}

}  // namespace

CountedHandle<IccLut8> MakeIdentityLut(EngineContext& ctx) {
  CountedHandle<IccLut8> lut = MakeCounted<IccLut8>(ctx, ctx);
  lut->inputs = 3;
  lut->outputs = 3;
  lut->grid_points = 2;
  lut->matrix = ColorMatrix::Identity();
  lut->clut = MakeCounted<IccSampleTable>(ctx, ctx, 24);
  IntArray& corners = lut->clut->MutableSamples();
  for (size_t corner = 0; corner < 8; ++corner) {
    // The first input varies slowest: corner bit 2 is input 0.
    for (size_t o = 0; o < 3; ++o) corners[corner * 3 + o] = (corner >> (2 - o)) & 1 ? kFixedOne : 0;
  }
  return lut;
}

IccLutTagHandle ReadIccLutTag(IccReader& reader, const Fixed pcs_illuminant[3]) {
  EngineContext& ctx = reader.Context();
  const uint64_t position = reader.Position();
  const uint32_t type = reader.ReadU32();
  reader.Skip(4);
  IccLutTagHandle handle;
  if (type == IccSignature("mft1")) {
    handle = MakeCounted<IccLut8>(ctx, ctx);
  } else if (type == IccSignature("mft2")) {
    handle = MakeCounted<IccLut16>(ctx, ctx);
  } else if (type == IccSignature("mAB ")) {
    handle = MakeCounted<IccLutAToB>(ctx, ctx);
  } else if (type == IccSignature("mBA ")) {
    handle = MakeCounted<IccLutBToA>(ctx, ctx);
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  handle->position = position;
  ReadChannelCounts(reader, *handle);
  if (handle->IsLegacy()) {
    auto& lut = static_cast<IccLutTransform&>(*handle);
    ReadLegacyLut(reader, lut, lut.IsEightBit());
  } else {
    ReadAbLut(reader, static_cast<IccLutAB&>(*handle), pcs_illuminant);
  }
  return handle;
}

}  // namespace scryva
