// Fuzzes chains of up to three decoders stacked in any order, as a stream's filter list
// builds them.

#include "pdf/filters/ascii85_filter.h"
#include "pdf/filters/ascii_hex_filter.h"
#include "pdf/filters/flate_filter.h"
#include "pdf/filters/lzw_filter.h"
#include "pdf/filters/run_length_filter.h"
#include "tests/fuzz/filter_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < 2) return 0;
  const size_t block = 1 + data[0] % 64 * (data[0] >= 128 ? 64 : 1);
  const uint8_t chain = data[1];
  const fuzz::Rest input = fuzz::Skip(data, size, 2);
  fuzz::CheckChain(input.data, input.size, block, [&](ProviderHandle& provider) {
    EngineContext& ctx = *provider.Context();
    for (int stage = 0; stage < 3; ++stage) {
      switch (chain >> (stage * 3) & 7) {
        case 1: CreateAscii85Filter(ctx, provider); break;
        case 2: CreateAsciiHexFilter(ctx, provider); break;
        case 3: CreateRunLengthFilter(ctx, provider); break;
        case 4: CreateLzwFilter(ctx, provider); break;
        case 5: CreateFlateFilter(ctx, provider); break;
        case 6: CreateFlateFilter(ctx, provider, {12, 4, 8, 1}); break;
        default: break;
      }
    }
  });
  return 0;
}
