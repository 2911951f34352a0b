#include "colour/icc/icc_sample_table.h"

#include <utility>

#include "colour/icc/handle_memory_size.h"
#include "colour/icc/icc_reader.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

void ReadSamplesInto(IccReader& reader, int bytes_per_sample, IntArray& out) {
  if (bytes_per_sample == 1) {
    for (int32_t& sample : out) sample = IccSampleTable::Widen8(reader.ReadU8());
  } else {
    for (int32_t& sample : out) sample = IccSampleTable::Widen16(reader.ReadU16());
  }
}

}  // namespace

IccSampleTable::IccSampleTable(EngineContext& ctx, uint64_t count)
    : ctx_(ctx), samples_(ctx, static_cast<size_t>(count)) {
  for (int32_t& sample : samples_) sample = 0;
}

IccSampleTable::IccSampleTable(EngineContext& ctx, DataSourceHandle source, uint64_t position,
                               uint64_t count, int bytes_per_sample)
    : ctx_(ctx),
      deferred_(true),
      deferred_count_(count),
      source_(std::move(source)),
      position_(position),
      bytes_per_sample_(bytes_per_sample),
      samples_(ctx) {}

SharedTableHandle IccSampleTable::Read(IccReader& reader, uint64_t count, int bytes_per_sample) {
  EngineContext& ctx = reader.Context();
  // Both bounds are checked before anything is allocated: a count from a damaged header must
  // not reserve memory that the data could never fill.
  if (count > kMaxSamples) ThrowRuntimeError(ctx, kMalformed);
  const uint64_t bytes = count * static_cast<uint64_t>(bytes_per_sample);
  const uint64_t position = reader.Position();
  if (position > reader.Length() || bytes > reader.Length() - position) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (count <= kEagerLimit) {
    SharedTableHandle table = MakeCounted<IccSampleTable>(ctx, ctx, count);
    ReadSamplesInto(reader, bytes_per_sample, table->samples_);
    return table;
  }
  reader.Skip(bytes);
  return MakeCounted<IccSampleTable>(ctx, ctx, reader.Source(), position, count,
                                     bytes_per_sample);
}

SharedTableHandle IccSampleTable::Copy(EngineContext& ctx, const IccSampleTable& table) {
  if (table.deferred_) {
    return MakeCounted<IccSampleTable>(ctx, ctx, table.source_, table.position_,
                                       table.deferred_count_, table.bytes_per_sample_);
  }
  SharedTableHandle copy = MakeCounted<IccSampleTable>(ctx, ctx, table.samples_.Size());
  copy->samples_ = table.samples_;
  return copy;
}

const IntArray& IccSampleTable::Samples() {
  if (deferred_) Load();
  return samples_;
}

void IccSampleTable::Load() {
  IntArray loaded(ctx_, static_cast<size_t>(deferred_count_));
  if (source_) {
    IccReader reader(ctx_, source_);
    reader.Seek(position_);
    ReadSamplesInto(reader, bytes_per_sample_, loaded);
  } else {
    for (int32_t& sample : loaded) sample = 0;
  }
  // Only a complete read changes the table: a failed load leaves it deferred, to fail the
  // same way next time rather than run on half a grid.
  samples_.Swap(loaded);
  deferred_ = false;
  source_.Release();
}

size_t IccSampleTable::MemorySize() const {
  return sizeof(*this) + samples_.CapacityBytes() + HandleMemorySize(source_);
}

}  // namespace scryva
