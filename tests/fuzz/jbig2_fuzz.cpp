// Fuzzes JBIG2 decoding on any globals and page data. Malformed data must end in runtime
// code 1 (or 0 for memory), and the decoder must leave no memory behind.
//
// Input: [0..1] the length of the globals (modulo what is left), then the globals, then the
// page data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "tests/fuzz/filter_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < 2) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const size_t rest = size - 2;
  const size_t globals_size = (size_t{data[0]} << 8 | data[1]) % (rest + 1);
  const std::span<const uint8_t> globals(data + 2, globals_size);
  const std::span<const uint8_t> page(data + 2 + globals_size, rest - globals_size);
  // Pages of up to 8 million pixels: large enough that a region which decodes far past its
  // data shows up as a slow input, small enough to keep each run quick; the limit's refusal
  // is itself a path worth running.
  Jbig2Limits limits;
  limits.max_bitmap_bytes = 1 << 20;
  const uint64_t before = ctx.Accountant().BytesInUse();
  {
    Jbig2Decoder decoder(ctx, globals, page, limits);
    const auto error = TryRun(ctx, [&] { decoder.DecodePage(); });
    if (error && !error->IsRuntime(kOutOfRange) && !error->IsRuntime(kOutOfMemory)) std::abort();
  }
  if (ctx.Accountant().BytesInUse() != before) std::abort();
  return 0;
}
