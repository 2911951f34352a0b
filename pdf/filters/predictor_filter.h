#pragma once
// The TIFF and PNG predictors that may follow FlateDecode.

#include <cstdint>

#include "pdf/filters/stream_filter.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// A stream's predictor settings; the defaults are those of a stream that names none.
struct PredictorParameters {
  int32_t predictor = 1;  // 1: none; 2: TIFF; 10 to 15: PNG (each row names its own type)
  int32_t columns = 1;
  int32_t bits_per_component = 8;
  int32_t colors = 1;
};

// Undoes a predictor over the bytes of the provider beneath, row by row, keeping exactly the
// previous and the current row. A stream that ends inside a row delivers that row's bytes
// decoded so far.
class PredictorFilter final : public StreamFilter {
 public:
  // Parameters out of range, or rows larger than kMaxRowBytes: runtime code 2.
  PredictorFilter(EngineContext& ctx, ProviderHandle upstream,
                  const PredictorParameters& parameters);
  void Rewind() override;

  // Rows are held twice; larger rows than this are taken for malformed parameters.
  static constexpr uint64_t kMaxRowBytes = uint64_t{1} << 24;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this) + 2 * row_bytes_; }

 private:
  // Decode as much of the current row as input and `room` allow; return the bytes written.
  size_t DecodePng(uint8_t* out, size_t room);
  size_t DecodeTiff(uint8_t* out, size_t room);
  void ResetRows();

  bool png_;
  int32_t colors_;
  int32_t bits_per_component_;
  size_t row_bytes_;        // the row without the PNG tag byte
  size_t bytes_per_pixel_;  // at least 1: the PNG "left" distance
  size_t position_ = 0;     // within the current row; for PNG the tag byte counts as 0
  uint8_t tag_ = 0;         // the current PNG row's filter type
  uint16_t sums_[4] = {};   // TIFF: the running value of each channel in the current row
  int32_t held_byte_ = -1;  // TIFF 16-bit: the high byte of the sample being read
  ByteBuffer previous_row_;
  ByteBuffer current_row_;
};

// Builds a PredictorFilter over `provider` unless `parameters.predictor` is 1.
void CreatePredictorFilter(EngineContext& ctx, ProviderHandle& provider,
                           const PredictorParameters& parameters);

}  // namespace scryva
