// libFuzzer target: the CCITT fax decoder on any parameters and data. Malformed data may end
// the image or raise runtime code 2 (or 0 for memory); nothing else is allowed.
//
// Input: 7 bytes of parameters, then the coded data:
//   [0] K: 0 -> 0, 1 -> -1, else -> the byte - 1;  [1] flags: 1 EndOfLine, 2 EncodedByteAlign,
//   4 EndOfBlock, 8 BlackIs1;  [2..3] Columns - 1 (modulo 4096);  [4] Rows;
//   [5] DamagedRowsBeforeError;  [6] size of the pieces the data is handed over in, plus 1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "pdf/filters/ccitt_fax_decoder.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

class PieceInput final : public scryva::CcittFaxInput {
 public:
  PieceInput(std::span<const uint8_t> data, size_t piece) : data_(data), piece_(piece) {}
  std::span<const uint8_t> NextCodedBytes() override {
    const size_t n = std::min(piece_, data_.size() - at_);
    const auto out = data_.subspan(at_, n);
    at_ += n;
    return out;
  }

 private:
  std::span<const uint8_t> data_;
  size_t piece_;
  size_t at_ = 0;
};

struct Harness {
  scryva::platform::SystemServices services;
  std::unique_ptr<scryva::EngineContext> ctx = scryva::EngineContext::Create(nullptr, services.Get());
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  scryva::EngineContext& ctx = *harness.ctx;
  if (size < 7) return 0;
  scryva::CcittFaxParameters p;
  p.k = data[0] == 0 ? 0 : (data[0] == 1 ? -1 : data[0] - 1);
  p.end_of_line = (data[1] & 1) != 0;
  p.encoded_byte_align = (data[1] & 2) != 0;
  p.end_of_block = (data[1] & 4) != 0;
  p.black_is_1 = (data[1] & 8) != 0;
  p.columns = ((data[2] << 8 | data[3]) % 4096) + 1;
  p.rows = data[4];
  p.damaged_rows_before_error = data[5];
  PieceInput input(std::span<const uint8_t>(data + 7, size - 7), size_t{data[6]} + 1);
  std::vector<uint8_t> buffer(4096);
  const auto error = scryva::TryRun(ctx, [&] {
    scryva::CcittFaxDecoder decoder(ctx, p, input);
    // Bounded: every row consumes data or ends it, so this ends; the cap only keeps a run of
    // all-white rows from long data short.
    for (int blocks = 0; blocks < 100000; ++blocks) {
      if (decoder.Decode(buffer) == 0) break;
    }
  });
  if (error && !error->IsRuntime(scryva::kMalformed) && !error->IsRuntime(scryva::kOutOfMemory)) {
    std::abort();
  }
  return 0;
}
