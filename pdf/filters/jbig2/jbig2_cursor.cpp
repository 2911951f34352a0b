#include "pdf/filters/jbig2/jbig2_cursor.h"

#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

void Jbig2Cursor::Need(size_t n) const {
  if (n > data_.size() - position_) Jbig2Fail(*ctx_, kJbig2Truncated);
}

uint8_t Jbig2Cursor::ReadByte() {
  AlignToByte();
  Need(1);
  return data_[position_++];
}

uint32_t Jbig2Cursor::ReadBigEndian(int width) {
  if (width > 4) Jbig2Fail(*ctx_, kJbig2BadFieldWidth);
  AlignToByte();
  Need(static_cast<size_t>(width));
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | data_[position_++];
  return value;
}

void Jbig2Cursor::Skip(size_t n) {
  AlignToByte();
  Need(n);
  position_ += n;
}

std::span<const uint8_t> Jbig2Cursor::Take(size_t n) {
  AlignToByte();
  Need(n);
  std::span<const uint8_t> out = data_.subspan(position_, n);
  position_ += n;
  return out;
}

uint32_t Jbig2Cursor::ReadBits(int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    Need(1);
    value = (value << 1) | ((data_[position_] >> (7 - bit_)) & 1);
    if (++bit_ == 8) {
      bit_ = 0;
      ++position_;
    }
  }
  return value;
}

}  // namespace scryva
