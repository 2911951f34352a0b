// Fuzzes DCT decoding at every reduction.

#include "pdf/filters/dct_filter.h"
#include "tests/fuzz/filter_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < 1) return 0;
  const size_t block = 1 + data[0] % 32 * 128;
  const int factor = 1 << (data[0] / 32 % 4);
  const fuzz::Rest input = fuzz::Skip(data, size, 1);
  fuzz::CheckChain(input.data, input.size, block, [&](ProviderHandle& provider) {
    ImageDecoderInfo* info = nullptr;
    CreateDctFilter(*provider.Context(), provider, &info);
    info->StartDecoding(factor);
  });
  return 0;
}
