#pragma once
// A data source over bytes in memory that records every byte-range request it is sent, for
// tests of what the engine asks a progressively arriving file for, and when.

#include <functional>
#include <string>
#include <vector>

#include "pdf/io/data_source.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/range_set.h"

namespace scryva::testing {

// "[start,end) [start,end) ...", in ascending order.
inline std::string DescribeRanges(const ByteRangeSet& set) {
  std::string text;
  for (auto* node = set.First(); node != nullptr; node = ByteRangeSet::Next(node)) {
    if (!text.empty()) text += " ";
    text += "[" + std::to_string(node->start) + "," + std::to_string(node->end) + ")";
  }
  return text;
}

class RecordingDataSource final : public DataSource {
 public:
  RecordingDataSource(EngineContext& ctx, const std::string& bytes)
      : inner_(MakeCounted<MemoryDataSource>(ctx, ctx,
                                             reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size())) {}
  BlockHandle GetBlock(uint64_t offset) override { return inner_->GetBlock(offset); }
  uint64_t Length() override { return inner_->Length(); }
  void RequestRanges(const ByteRangeSet& ranges) override {
    requests.push_back(DescribeRanges(ranges) + (note ? note() : std::string()));
  }
  size_t MemorySize() const override { return sizeof(*this); }

  // Each request as DescribeRanges wrote it, followed by what `note` said at the time.
  std::vector<std::string> requests;
  std::function<std::string()> note;

 private:
  DataSourceHandle inner_;
};

}  // namespace scryva::testing
