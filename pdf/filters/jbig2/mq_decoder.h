#pragma once
// The adaptive binary arithmetic decoder of JBIG2 (the MQ coder) and its context stores.

#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

class Jbig2Heap;
struct Jbig2DecodeCounters;

// The decisions that the region decoders of one decode may still make from bytes made up past
// the end of their data, beyond the few any coded stream needs. A writer may leave off every
// trailing byte that the decoder supplies itself (the 1 bits of a long run of likely
// decisions), so a region may rightly decode many rows from made-up bytes; but each decision
// made there comes from nothing, and a stream of a few bytes that declares regions of billions
// of pixels must not buy that many. The decoder adds an allowance in proportion to each page
// it decodes (Jbig2Decoder), so the made-up work of a stream follows the area it shows.
class Jbig2MadeUpAllowance {
 public:
  void Add(uint64_t decisions) {
    left_ = decisions > UINT64_MAX - left_ ? UINT64_MAX : left_ + decisions;
  }
  // Takes `decisions` from what is left; once a request finds too little, the allowance is
  // spent and every later request fails too.
  bool Take(uint64_t decisions) {
    if (spent_ || decisions > left_) {
      spent_ = true;
      return false;
    }
    left_ -= decisions;
    return true;
  }
  uint64_t Left() const { return spent_ ? 0 : left_; }

 private:
  uint64_t left_ = 0;
  bool spent_ = false;
};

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
  // learn how far past the end the decoder read once it goes. `allowance`, when given, lets a
  // region go on past the bytes any coded stream needs (MayGoOn).
  explicit MqDecoder(std::span<const uint8_t> data, Jbig2DecodeCounters* counters = nullptr,
                     Jbig2MadeUpAllowance* allowance = nullptr);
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
  // makes that at most five. Eight leaves room beyond that. A writer may also leave off the
  // coded bytes before the flush where they are 1 bits (a long run of likely decisions), so
  // region decoders go on past this within an allowance (MayGoOn); loops that end on decoded
  // values stop here. Each byte past the end is at most 8 x 32768 decisions (the most skewed
  // state renormalises once in 32768), so the work up to here is bounded.
  static constexpr size_t kMaxBytesPastEnd = 8;
  // Whether the data ran out: more made-up bytes were read than any coded stream needs. Loops
  // that end on decoded values stop here.
  bool Exhausted() const { return past_end_ > kMaxBytesPastEnd; }

  // Whether a region decoder, whose work ends with its last row, may go on to make `decisions`
  // more decisions (or to produce that many pixels without one): always until the data runs
  // out (Exhausted), then while the stream's made-up allowance holds them. Without an
  // allowance the decoder stops where its data runs out.
  bool MayGoOn(uint64_t decisions) {
    if (past_end_ <= kMaxBytesPastEnd) return true;
    return allowance_ != nullptr && allowance_->Take(decisions);
  }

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
  Jbig2MadeUpAllowance* allowance_;
};

}  // namespace scryva
