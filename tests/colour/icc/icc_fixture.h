#pragma once
// Profiles from bytes, for the colour tests.

#include <cstdint>
#include <vector>

#include "colour/icc/icc_profile.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/counted_handle.h"

namespace scryva::testing {

// Bytes kept alive beside the memory data source that reads them.
class ProfileBytes {
 public:
  ProfileBytes(EngineContext& ctx, std::vector<uint8_t> bytes)
      : bytes_(std::move(bytes)),
        source_(MakeCounted<MemoryDataSource>(ctx, ctx, bytes_.data(), bytes_.size())) {}

  const DataSourceHandle& Source() const { return source_; }
  IccProfileHandle Parse(EngineContext& ctx) const { return ParseIccProfile(ctx, source_); }

 private:
  std::vector<uint8_t> bytes_;
  DataSourceHandle source_;
};

}  // namespace scryva::testing
