// Fuzzes the AsciiHex decoder over inputs in blocks of every size.

#include "pdf/filters/ascii_hex_filter.h"
#include "tests/fuzz/filter_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < 1) return 0;
  const size_t block = 1 + data[0] % 64 * (data[0] >= 128 ? 64 : 1);
  const fuzz::Rest input = fuzz::Skip(data, size, 1);
  fuzz::CheckChain(input.data, input.size, block, [](ProviderHandle& provider) {
    CreateAsciiHexFilter(*provider.Context(), provider);
  });
  return 0;
}
