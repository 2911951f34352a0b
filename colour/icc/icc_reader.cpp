#include "colour/icc/icc_reader.h"

namespace scryva {

IccReader::IccReader(EngineContext& ctx, DataSourceHandle source)
    : ctx_(ctx), source_(std::move(source)), length_(source_->Length()), stream_(source_, 0) {}

uint32_t IccReader::ReadU32() {
  const uint8_t* bytes = stream_.ReadExact(4);
  const uint32_t value = (static_cast<uint32_t>(bytes[0]) << 24) |
                         (static_cast<uint32_t>(bytes[1]) << 16) |
                         (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
  stream_.Advance(4);
  return value;
}

}  // namespace scryva
