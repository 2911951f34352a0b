#pragma once
// Sample arrays shared by tone curves, lookup-table tags and transform stages.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_source.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class IccReader;

// 16.16 samples read from a profile. Tables of at most kEagerLimit samples are read with the
// tag; larger ones (lookup-table grids) only remember where they lie and are read when a
// transform is built from them, so that a profile whose grids are never used costs no sample
// memory. A deferred table holds a reference to its data source until it is loaded.
//
// Counts are 64-bit: outputs x grid^inputs passes 32 bits for legal-looking headers. No
// table holds more than kMaxSamples samples, and none reaches past the end of its data.
class IccSampleTable final : public CountedObject {
 public:
  static constexpr uint64_t kEagerLimit = 4096;
  static constexpr uint64_t kMaxSamples = uint64_t{1} << 24;

  // A loaded table of `count` samples, all 0.
  IccSampleTable(EngineContext& ctx, uint64_t count);
  // A deferred table of `count` samples of `bytes_per_sample` bytes at `position` of
  // `source`.
  IccSampleTable(EngineContext& ctx, DataSourceHandle source, uint64_t position, uint64_t count,
                 int bytes_per_sample);

  // `count` samples of `bytes_per_sample` (1 or 2) bytes at the reader's position, which
  // moves past them. Runtime code 2 when the count is above kMaxSamples or the samples reach
  // past the end of the data; code 0 when memory runs out.
  static CountedHandle<IccSampleTable> Read(IccReader& reader, uint64_t count,
                                            int bytes_per_sample);
  // A new table with the same count and values; a deferred table's copy stays deferred on
  // the same data source and position.
  static CountedHandle<IccSampleTable> Copy(EngineContext& ctx, const IccSampleTable& table);

  // A 16-bit sample v is v + 1 above 32767, so that 65535 is exactly 1.0; an 8-bit sample
  // is v x 257.
  static Fixed Widen16(uint32_t v) { return static_cast<Fixed>(v + (v > 32767 ? 1 : 0)); }
  static Fixed Widen8(uint32_t v) { return static_cast<Fixed>(v * 257); }

  uint64_t Count() const { return deferred_ ? deferred_count_ : samples_.Size(); }
  bool IsDeferred() const { return deferred_; }
  // The samples, read first when the table is deferred (runtime code 0 or 2 then). Loading
  // happens once; afterwards this never fails.
  const IntArray& Samples();
  // The loaded samples, for tables built in memory.
  IntArray& MutableSamples() { return samples_; }
  const DataSourceHandle& Source() const { return source_; }

  // The record, its sample storage and its data-source handle's charge.
  size_t MemorySize() const;

 private:
  void Load();

  EngineContext& ctx_;
  bool deferred_ = false;
  uint64_t deferred_count_ = 0;
  DataSourceHandle source_;
  uint64_t position_ = 0;
  int bytes_per_sample_ = 2;
  IntArray samples_;
};

using SharedTableHandle = CountedHandle<IccSampleTable>;

}  // namespace scryva
