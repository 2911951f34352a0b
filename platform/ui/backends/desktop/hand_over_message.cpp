#include "platform/ui/backends/desktop/hand_over_message.h"

#include <algorithm>
#include <cstring>

namespace scryva::ui {

std::vector<uint8_t> EncodeHandOver(const void* data, size_t size) {
  if (size > kMaxHandOverBytes || (size > 0 && data == nullptr)) return {};
  std::vector<uint8_t> out(kHandOverMagic, kHandOverMagic + 4);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(size >> shift));
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size > 0) out.insert(out.end(), bytes, bytes + size);
  return out;
}

HandOverReader::State HandOverReader::Feed(const uint8_t* bytes, size_t size) {
  while (size > 0 && state_ == State::kNeedMore) {
    if (header_taken_ < kHandOverHeaderBytes) {
      const size_t n = std::min(size, kHandOverHeaderBytes - header_taken_);
      std::memcpy(header_ + header_taken_, bytes, n);
      header_taken_ += n;
      bytes += n;
      size -= n;
      if (header_taken_ < kHandOverHeaderBytes) break;
      if (std::memcmp(header_, kHandOverMagic, 4) != 0) {
        state_ = State::kBad;
        break;
      }
      expected_ = static_cast<size_t>(header_[4]) | static_cast<size_t>(header_[5]) << 8 |
                  static_cast<size_t>(header_[6]) << 16 | static_cast<size_t>(header_[7]) << 24;
      if (expected_ > kMaxHandOverBytes) {
        state_ = State::kBad;
        break;
      }
      data_.reserve(expected_);
    }
    const size_t n = std::min(size, expected_ - data_.size());
    data_.insert(data_.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
    if (data_.size() == expected_) state_ = State::kComplete;
  }
  // A sender that goes on past its own length is not one of ours.
  if (state_ == State::kComplete && size > 0) state_ = State::kBad;
  return state_;
}

}  // namespace scryva::ui
