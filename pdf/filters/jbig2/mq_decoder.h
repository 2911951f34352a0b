#pragma once
// The adaptive binary arithmetic decoder of JBIG2 (the MQ coder) and its context stores.

#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

class Jbig2Heap;
struct Jbig2DecodeCounters;

// The adaptive state of 2^bits contexts, all starting at probability state 0 with MPS 0.
// One byte per context: the state index (0 to 46) shifted left by one, the MPS in bit 0.
class Jbig2ContextStore {
 public:
  Jbig2ContextStore(Jbig2Heap& heap, int bits);
  Jbig2ContextStore(const Jbig2ContextStore&) = delete;
  Jbig2ContextStore& operator=(const Jbig2ContextStore&) = delete;
  ~Jbig2ContextStore();

  uint8_t& operator[](uint32_t context) { return states_[context & mask_]; }
  size_t Size() const { return mask_ + size_t{1}; }
  // Takes over the states of a store of the same size (retained dictionary contexts).
  void CopyFrom(const Jbig2ContextStore& other);
  void Reset();

 private:
  Jbig2Heap& heap_;
  uint8_t* states_;
  uint32_t mask_;
};

class MqDecoder {
 public:
  // Starts decoding `data` (INITDEC). Past the end of the data the decoder reads 1 bits, as
  // it also does after a marker (0xFF followed by a byte above 0x8F). `counters`, when given,
  // learn how far past the end the decoder read once it goes.
  explicit MqDecoder(std::span<const uint8_t> data, Jbig2DecodeCounters* counters = nullptr);
  MqDecoder(const MqDecoder&) = delete;
  MqDecoder& operator=(const MqDecoder&) = delete;
  ~MqDecoder();

  // One decision in the given context (DECODE, with RENORMD and BYTEIN).
  int Decode(uint8_t& context) {
    const uint32_t index = context >> 1;
    const uint32_t mps = context & 1;
    const uint32_t qe = kQe[index];
    a_ -= qe;
    uint32_t d;
    if ((c_ >> 16) < qe) {
      // LPS path, with the conditional exchange.
      if (a_ < qe) {
        d = mps;
        context = static_cast<uint8_t>((kNextMps[index] << 1) | mps);
      } else {
        d = mps ^ 1;
        context = static_cast<uint8_t>((kNextLps[index] << 1) | (mps ^ kSwitch[index]));
      }
      a_ = qe;
      Renormalize();
    } else {
      c_ -= qe << 16;
      if ((a_ & 0x8000) != 0) return static_cast<int>(mps);
      // MPS path needing renormalisation, with the conditional exchange.
      if (a_ < qe) {
        d = mps ^ 1;
        context = static_cast<uint8_t>((kNextLps[index] << 1) | (mps ^ kSwitch[index]));
      } else {
        d = mps;
        context = static_cast<uint8_t>((kNextMps[index] << 1) | mps);
      }
      Renormalize();
    }
    return static_cast<int>(d);
  }

  // The bytes of the data read so far.
  size_t BytesRead() const { return position_ + 1 < size_ ? position_ + 1 : size_; }
  // How many bytes of 1 bits the decoder has made up past the end of its data (or past a
  // marker). A well-terminated code needs a few at most; procedures whose loops end on decoded
  // values use it to stop decoding data that has run out.
  size_t BytesPastEnd() const { return past_end_; }

  // The most bytes past the end that a coded stream can make its decoder read. The decoder
  // starts two bytes ahead of the encoder (it reads two before its first decision, the encoder
  // writes its first byte after twelve shifts) and both then move a byte every eight shifts,
  // so when the last decision is made the decoder has read at most two bytes beyond those the
  // encoder wrote before its flush; the flush writes those two. A well-ended stream thus
  // needs one or two made-up bytes, and a writer that leaves off the flush's bytes where they
  // are the 1 bits the decoder supplies (and the end marker, which is never read as data)
  // makes that at most five. Eight leaves room beyond that; past it the decisions are made up
  // from nothing. Each byte past the end is at most 8 x 32768 decisions (the most skewed state
  // renormalises once in 32768), so a region ends after a bounded amount of work once its data
  // is spent.
  static constexpr size_t kMaxBytesPastEnd = 8;
  // Whether the data ran out: more made-up bytes were read than any coded stream needs.
  bool Exhausted() const { return past_end_ > kMaxBytesPastEnd; }

  // The probability estimation table: 47 states.
  static const uint16_t kQe[47];
  static const uint8_t kNextMps[47];
  static const uint8_t kNextLps[47];
  static const uint8_t kSwitch[47];

 private:
  void Renormalize() {
    do {
      if (count_ == 0) ByteIn();
      a_ <<= 1;
      c_ <<= 1;
      --count_;
    } while ((a_ & 0x8000) == 0);
  }
  void ByteIn();

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;  // the byte read last
  uint32_t c_ = 0;
  uint32_t a_ = 0;
  int count_ = 0;
  size_t past_end_ = 0;
  Jbig2DecodeCounters* counters_;
};

}  // namespace scryva
