// Fuzzes Flate decoding, alone and followed by each kind of predictor.

#include "pdf/filters/flate_filter.h"
#include "tests/fuzz/filter_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < 4) return 0;
  const size_t block = 1 + data[0] % 64 * (data[0] >= 128 ? 64 : 1);
  // Predictor 1 (none), 2 (TIFF) or 10 to 15 (PNG); the other parameters mostly valid.
  static constexpr int32_t kPredictors[] = {1, 1, 2, 10, 11, 12, 13, 14, 15};
  PredictorParameters predictor;
  predictor.predictor = kPredictors[data[1] % 9];
  predictor.colors = 1 + data[2] % 4;
  predictor.bits_per_component = 1 << (data[2] / 4 % 5);
  predictor.columns = 1 + data[3];
  const fuzz::Rest input = fuzz::Skip(data, size, 4);
  fuzz::CheckChain(input.data, input.size, block, [&](ProviderHandle& provider) {
    CreateFlateFilter(*provider.Context(), provider, predictor);
  });
  return 0;
}
