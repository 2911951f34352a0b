#include "pdf/filters/ccitt_fax_filter.h"

#include <utility>

namespace scryva {

CcittFaxFilter::CcittFaxFilter(EngineContext& ctx, ProviderHandle upstream,
                               const CcittFaxParameters& parameters)
    : StreamFilter(ctx, std::move(upstream)), decoder_(ctx, parameters, *this) {}

void CcittFaxFilter::Rewind() {
  StreamFilter::Rewind();
  decoder_.Rewind();
}

size_t CcittFaxFilter::Decode(uint8_t* buffer, size_t capacity) {
  const size_t written = decoder_.Decode(std::span<uint8_t>(buffer, capacity));
  if (decoder_.IsAtEnd()) SetAtEnd();
  return written;
}

std::span<const uint8_t> CcittFaxFilter::NextCodedBytes() {
  // The decoder asks again only once it has read the whole window, so the block behind it
  // may go with the next fetch.
  if (!InputLeft() && !FetchInput()) return {};
  std::span<const uint8_t> window(cursor_, static_cast<size_t>(input_end_ - cursor_));
  DiscardInput();
  return window;
}

void CreateCcittFaxFilter(EngineContext& ctx, ProviderHandle& provider,
                          const CcittFaxParameters& parameters) {
  WrapProvider<CcittFaxFilter>(ctx, provider, parameters);
}

}  // namespace scryva
