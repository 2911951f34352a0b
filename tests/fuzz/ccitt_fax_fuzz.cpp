// Fuzzes CCITT fax decoding on any parameters and data: the decoder alone, where malformed
// data may end the image or raise runtime code 2 (or 0 for memory) and nothing else, and the
// filter over it, which must drain, rewind exactly and leave no memory behind.
//
// Input: 7 bytes of parameters, then the coded data:
//   [0] K: 0 -> 0, 1 -> -1, else -> the byte - 1;  [1] flags: 1 EndOfLine, 2 EncodedByteAlign,
//   4 EndOfBlock, 8 BlackIs1;  [2..3] Columns - 1 (modulo 4096);  [4] Rows;
//   [5] DamagedRowsBeforeError;  [6] the size of the blocks the data comes in, minus 1.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "pdf/filters/ccitt_fax_decoder.h"
#include "pdf/filters/ccitt_fax_filter.h"
#include "tests/fuzz/filter_fuzz_harness.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  if (size < 7) return 0;
  CcittFaxParameters p;
  p.k = data[0] == 0 ? 0 : (data[0] == 1 ? -1 : data[0] - 1);
  p.end_of_line = (data[1] & 1) != 0;
  p.encoded_byte_align = (data[1] & 2) != 0;
  p.end_of_block = (data[1] & 4) != 0;
  p.black_is_1 = (data[1] & 8) != 0;
  p.columns = ((data[2] << 8 | data[3]) % 4096) + 1;
  p.rows = data[4];
  p.damaged_rows_before_error = data[5];
  const size_t block = size_t{data[6]} + 1;
  const fuzz::Rest input = fuzz::Skip(data, size, 7);

  EngineContext& ctx = fuzz::FuzzContext();
  PieceInput pieces(std::span<const uint8_t>(input.data, input.size), block);
  std::vector<uint8_t> buffer(4096);
  const auto error = TryRun(ctx, [&] {
    CcittFaxDecoder decoder(ctx, p, pieces);
    size_t total = 0;
    while (total < fuzz::kMaxOutput) {
      const size_t n = decoder.Decode(buffer);
      if (n == 0) break;
      total += n;
    }
  });
  if (error && !error->IsRuntime(kMalformed) && !error->IsRuntime(kOutOfMemory)) std::abort();

  fuzz::CheckChain(input.data, input.size, block, [&](ProviderHandle& provider) {
    CreateCcittFaxFilter(*provider.Context(), provider, p);
  });
  return 0;
}
