#include "pdf/filters/predictor_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/engine_error.h"

namespace scryva {

namespace {

uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// PNG row types.
enum : uint8_t { kPngNone = 0, kPngSub = 1, kPngUp = 2, kPngAverage = 3, kPngPaeth = 4 };

}  // namespace

PredictorFilter::PredictorFilter(EngineContext& ctx, ProviderHandle upstream,
                                 const PredictorParameters& parameters)
    : StreamFilter(ctx, std::move(upstream)),
      png_(parameters.predictor >= 10),
      colors_(parameters.colors),
      bits_per_component_(parameters.bits_per_component),
      previous_row_(ctx),
      current_row_(ctx) {
  const int32_t bits = bits_per_component_;
  const bool known_predictor =
      parameters.predictor == 2 || (parameters.predictor >= 10 && parameters.predictor <= 15);
  const bool power_of_two = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
  if (!known_predictor || parameters.columns < 1 || colors_ < 1 || colors_ > 4 || !power_of_two)
    ThrowRuntimeError(ctx, kMalformed);
  // At most 4 x 16 x (2^31 - 1) bits: the sizes are exact in 64 bits.
  const uint64_t bits_per_pixel = static_cast<uint64_t>(colors_) * static_cast<uint64_t>(bits);
  const uint64_t row_bytes = (bits_per_pixel * static_cast<uint64_t>(parameters.columns) + 7) / 8;
  if (row_bytes > kMaxRowBytes) ThrowRuntimeError(ctx, kMalformed);
  row_bytes_ = static_cast<size_t>(row_bytes);
  bytes_per_pixel_ = std::max<size_t>(1, static_cast<size_t>((bits_per_pixel + 7) / 8));
  previous_row_.Resize(row_bytes_);
  current_row_.Resize(row_bytes_);
  ResetRows();
}

void PredictorFilter::ResetRows() {
  std::memset(previous_row_.Data(), 0, row_bytes_);
  position_ = 0;
  tag_ = 0;
  std::fill(std::begin(sums_), std::end(sums_), uint16_t{0});
  held_byte_ = -1;
}

void PredictorFilter::Rewind() {
  StreamFilter::Rewind();
  ResetRows();
}

size_t PredictorFilter::Decode(uint8_t* buffer, size_t capacity) {
  size_t written = 0;
  // A 16-bit TIFF sample comes out as two bytes at once, hence two bytes of room.
  while (!IsAtEnd() && capacity - written >= 2) {
    if (!InputLeft()) {
      Refill();
      continue;
    }
    written += png_ ? DecodePng(buffer + written, capacity - written)
                    : DecodeTiff(buffer + written, capacity - written);
  }
  return written;
}

size_t PredictorFilter::DecodePng(uint8_t* out, size_t room) {
  if (position_ == 0) {
    // The row's own type counts, whatever the stream's predictor number said.
    if (*cursor_ > kPngPaeth) ThrowRuntimeError(Context(), kMalformed);
    tag_ = *cursor_++;
    position_ = 1;
    return 0;
  }
  const size_t start = position_ - 1;
  const size_t n = std::min({static_cast<size_t>(input_end_ - cursor_), row_bytes_ - start,
                             room - 1});
  const uint8_t* in = cursor_;
  uint8_t* row = current_row_.Data();
  const uint8_t* above = previous_row_.Data();
  const size_t bpp = bytes_per_pixel_;
  const size_t end = start + n;
  switch (tag_) {
    case kPngNone:
      std::memcpy(row + start, in, n);
      break;
    case kPngSub:
      for (size_t i = start; i < end; ++i)
        row[i] = static_cast<uint8_t>(in[i - start] + (i >= bpp ? row[i - bpp] : 0));
      break;
    case kPngUp:
      for (size_t i = start; i < end; ++i) row[i] = static_cast<uint8_t>(in[i - start] + above[i]);
      break;
    case kPngAverage:
      for (size_t i = start; i < end; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        row[i] = static_cast<uint8_t>(in[i - start] + ((left + above[i]) >> 1));
      }
      break;
    default:  // kPngPaeth
      for (size_t i = start; i < end; ++i) {
        const uint8_t left = i >= bpp ? row[i - bpp] : 0;
        const uint8_t corner = i >= bpp ? above[i - bpp] : 0;
        row[i] = static_cast<uint8_t>(in[i - start] + Paeth(left, above[i], corner));
      }
      break;
  }
  std::memcpy(out, row + start, n);
  cursor_ += n;
  position_ += n;
  if (position_ == row_bytes_ + 1) {
    previous_row_.Swap(current_row_);
    position_ = 0;
  }
  return n;
}

size_t PredictorFilter::DecodeTiff(uint8_t* out, size_t room) {
  size_t written = 0;
  if (bits_per_component_ == 8) {
    const size_t n = std::min({static_cast<size_t>(input_end_ - cursor_),
                               row_bytes_ - position_, room - 1});
    for (size_t k = 0; k < n; ++k) {
      uint16_t& sum = sums_[(position_ + k) % static_cast<size_t>(colors_)];
      sum = static_cast<uint8_t>(sum + cursor_[k]);
      out[k] = static_cast<uint8_t>(sum);
    }
    cursor_ += n;
    position_ += n;
    written = n;
  } else if (bits_per_component_ == 16) {
    while (InputLeft() && room - written >= 2 && position_ < row_bytes_) {
      const uint8_t byte = *cursor_++;
      if (held_byte_ < 0) {
        held_byte_ = byte;
      } else {
        uint16_t& sum = sums_[(position_ / 2) % static_cast<size_t>(colors_)];
        sum = static_cast<uint16_t>(sum + (held_byte_ << 8 | byte));
        out[written++] = static_cast<uint8_t>(sum >> 8);
        out[written++] = static_cast<uint8_t>(sum);
        held_byte_ = -1;
      }
      ++position_;
    }
  } else {
    // Samples of 1, 2 or 4 bits, several to a byte (one-bit masks are written so): each is
    // added to the channel's last value modulo its range, and a row's padding bits pass
    // through the same sums harmlessly since the next row starts afresh.
    const int bits = bits_per_component_;
    const unsigned range_mask = (1u << bits) - 1;
    const size_t per_byte = static_cast<size_t>(8 / bits);
    const size_t colors = static_cast<size_t>(colors_);
    const size_t n = std::min({static_cast<size_t>(input_end_ - cursor_),
                               row_bytes_ - position_, room - 1});
    for (size_t k = 0; k < n; ++k) {
      const unsigned in = cursor_[k];
      unsigned decoded = 0;
      size_t sample = (position_ + k) * per_byte;
      for (int shift = 8 - bits; shift >= 0; shift -= bits, ++sample) {
        uint16_t& sum = sums_[sample % colors];
        sum = static_cast<uint16_t>((sum + (in >> shift)) & range_mask);
        decoded |= static_cast<unsigned>(sum) << shift;
      }
      out[k] = static_cast<uint8_t>(decoded);
    }
    cursor_ += n;
    position_ += n;
    written = n;
  }
  if (position_ == row_bytes_) {
    std::fill(std::begin(sums_), std::end(sums_), uint16_t{0});
    position_ = 0;
  }
  return written;
}

void CreatePredictorFilter(EngineContext& ctx, ProviderHandle& provider,
                           const PredictorParameters& parameters) {
  if (parameters.predictor == 1) return;
  WrapProvider<PredictorFilter>(ctx, provider, parameters);
}

}  // namespace scryva
