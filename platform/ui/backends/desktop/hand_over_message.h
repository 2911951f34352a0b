#pragma once
// The message a second start sends the running program over the single-instance socket: a
// magic word, the length of what follows (32 bits, little-endian), then the bytes of its
// WM_COPYDATA (the quoted UTF-16 command line). The reader takes the bytes as they arrive
// and never holds more than kMaxHandOverBytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scryva::ui {

inline constexpr uint8_t kHandOverMagic[4] = {'O', 'S', 'H', 'O'};
inline constexpr size_t kHandOverHeaderBytes = 8;
// A command line is one path: a message larger than this is refused.
inline constexpr size_t kMaxHandOverBytes = 64 * 1024;

// The whole message for `size` bytes of data; empty when they are too many.
std::vector<uint8_t> EncodeHandOver(const void* data, size_t size);

class HandOverReader {
 public:
  enum class State { kNeedMore, kComplete, kBad };
  // Takes the next bytes; kBad for a wrong magic word, a length over the limit or bytes past
  // the message's end. Once complete or bad, it stays so.
  State Feed(const uint8_t* bytes, size_t size);
  State Current() const { return state_; }
  // The message's data once complete.
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  State state_ = State::kNeedMore;
  uint8_t header_[kHandOverHeaderBytes] = {};
  size_t header_taken_ = 0;
  size_t expected_ = 0;
  std::vector<uint8_t> data_;
};

}  // namespace scryva::ui
