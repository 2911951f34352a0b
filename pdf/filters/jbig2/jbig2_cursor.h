#pragma once
// The byte and bit cursor over JBIG2 data. Every read is checked against the end of the
// window: reading past it fails with kJbig2Truncated, so no decoder can read outside the
// stream. Multi-byte fields are big-endian.

#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

class EngineContext;

class Jbig2Cursor {
 public:
  Jbig2Cursor(EngineContext& ctx, std::span<const uint8_t> data) : ctx_(&ctx), data_(data) {}

  size_t Position() const { return position_; }
  size_t Remaining() const { return data_.size() - position_; }
  bool AtEnd() const { return position_ == data_.size(); }
  std::span<const uint8_t> Data() const { return data_; }

  uint8_t ReadByte();
  uint16_t ReadU16() { return static_cast<uint16_t>(ReadBigEndian(2)); }
  uint32_t ReadU32() { return ReadBigEndian(4); }
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  int8_t ReadI8() { return static_cast<int8_t>(ReadByte()); }
  // A field of `width` bytes: 0 for width 0, kJbig2BadFieldWidth above 4.
  uint32_t ReadBigEndian(int width);
  void Skip(size_t n);
  // The next n bytes, which the cursor moves past.
  std::span<const uint8_t> Take(size_t n);
  // The rest of the window.
  std::span<const uint8_t> Rest() const { return data_.subspan(position_); }

  // Bit reading, most significant bit first, continuing within the current byte.
  uint32_t ReadBits(int n);  // n <= 32
  int ReadBit() { return static_cast<int>(ReadBits(1)); }
  // Leaves the rest of a partly read byte unread.
  void AlignToByte() {
    if (bit_ != 0) {
      bit_ = 0;
      ++position_;
    }
  }

 private:
  void Need(size_t n) const;

  EngineContext* ctx_;
  std::span<const uint8_t> data_;
  size_t position_ = 0;
  int bit_ = 0;  // bits already read of data_[position_]; 0 when byte aligned
};

}  // namespace scryva
