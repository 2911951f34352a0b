#pragma once
// CCITTFaxDecode: the CCITT fax decoder as a stream filter.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/filters/ccitt_fax_decoder.h"
#include "pdf/filters/stream_filter.h"

namespace scryva {

// Hands its upstream blocks to the decoder one after the other. Decoded rows can still be
// waiting when the coded data has ended, so the base keeps calling Decode after the end.
class CcittFaxFilter final : public StreamFilter, private CcittFaxInput {
 public:
  // Runtime code 2 for Columns outside 1 to 2^20 or negative Rows.
  CcittFaxFilter(EngineContext& ctx, ProviderHandle upstream,
                 const CcittFaxParameters& parameters);

  void Rewind() override;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  bool StopAtEnd() const override { return false; }
  size_t OwnMemorySize() const override { return decoder_.MemorySize() + sizeof(*this); }

 private:
  std::span<const uint8_t> NextCodedBytes() override;

  CcittFaxDecoder decoder_;
};

void CreateCcittFaxFilter(EngineContext& ctx, ProviderHandle& provider,
                          const CcittFaxParameters& parameters = {});

}  // namespace scryva
