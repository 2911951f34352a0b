// libFuzzer target: the JBIG2 decoder on any globals and page data. Malformed data must end in
// runtime code 1 (or 0 for memory); nothing else is allowed.
//
// Input: [0..1] the length of the globals (modulo what is left), then the globals, then the
// page data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

struct Harness {
  scryva::platform::SystemServices services;
  std::unique_ptr<scryva::EngineContext> ctx = scryva::EngineContext::Create(nullptr, services.Get());
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  scryva::EngineContext& ctx = *harness.ctx;
  if (size < 2) return 0;
  const size_t rest = size - 2;
  const size_t globals_size = rest == 0 ? 0 : (size_t{data[0]} << 8 | data[1]) % (rest + 1);
  const std::span<const uint8_t> globals(data + 2, globals_size);
  const std::span<const uint8_t> page(data + 2 + globals_size, rest - globals_size);
  // Small pages keep each run quick; the limit's refusal is itself a path worth running.
  scryva::Jbig2Limits limits;
  limits.max_bitmap_bytes = 1 << 18;
  scryva::Jbig2Decoder decoder(ctx, globals, page, limits);
  const auto error = scryva::TryRun(ctx, [&] { decoder.DecodePage(); });
  if (error && !error->IsRuntime(scryva::kOutOfRange) && !error->IsRuntime(scryva::kOutOfMemory)) {
    std::abort();
  }
  return 0;
}
