#include "pdf/filters/jbig2/mq_decoder.h"

#include <cstring>

#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

// Qe, next state after an MPS, next state after an LPS, and whether an LPS swaps the MPS.
const uint16_t MqDecoder::kQe[47] = {
    0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801,
    0x3001, 0x2401, 0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401,
    0x3001, 0x2801, 0x2401, 0x2201, 0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101,
    0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1, 0x0221, 0x0141, 0x0111, 0x0085,
    0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};
const uint8_t MqDecoder::kNextMps[47] = {
    1,  2,  3,  4,  5,  38, 7,  8,  9,  10, 11, 12, 13, 29, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 45, 46};
const uint8_t MqDecoder::kNextLps[47] = {
    1,  6,  9,  12, 29, 33, 6,  14, 14, 14, 17, 18, 20, 21, 14, 14,
    15, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46};
const uint8_t MqDecoder::kSwitch[47] = {
    1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

// A store's bytes count against the heap's bitmap limit: the symbol-ID store has 2^(code
// length + 1) contexts, and the code length comes from symbol counts in the data.
uint8_t* AllocateStates(Jbig2Heap& heap, int bits) {
  if (bits < 0 || bits > 32) Jbig2Fail(heap.Context(), kJbig2TooLarge);
  return static_cast<uint8_t*>(heap.AllocateWithinLimit(uint64_t{1} << bits, 1));
}

}  // namespace

Jbig2ContextStore::Jbig2ContextStore(Jbig2Heap& heap, int bits)
    : heap_(heap),
      states_(AllocateStates(heap, bits)),
      mask_(static_cast<uint32_t>((uint64_t{1} << bits) - 1)) {
  Reset();
}

Jbig2ContextStore::~Jbig2ContextStore() { heap_.Free(states_); }

void Jbig2ContextStore::CopyFrom(const Jbig2ContextStore& other) {
  if (other.mask_ == mask_) std::memcpy(states_, other.states_, Size());
}

void Jbig2ContextStore::Reset() { std::memset(states_, 0, Size()); }

MqDecoder::MqDecoder(std::span<const uint8_t> data, Jbig2DecodeCounters* counters,
                     Jbig2MadeUpAllowance* allowance)
    : data_(data.data()), size_(data.size()), counters_(counters), allowance_(allowance) {
  c_ = static_cast<uint32_t>(size_ > 0 ? data_[0] : 0xFF) << 16;
  ByteIn();
  c_ <<= 7;
  count_ -= 7;
  a_ = 0x8000;
}

MqDecoder::~MqDecoder() {
  if (counters_ != nullptr) counters_->NotePastEnd(past_end_);
}

void MqDecoder::ByteIn() {
  if (position_ + 1 >= size_) {
    // The end of the data: 1 bits from here on.
    c_ += 0xFF00;
    count_ = 8;
    ++past_end_;
    return;
  }
  const uint8_t next = data_[position_ + 1];
  if (data_[position_] == 0xFF) {
    if (next > 0x8F) {
      // A marker: the coded data has ended.
      c_ += 0xFF00;
      count_ = 8;
      ++past_end_;
    } else {
      // A stuffed bit follows 0xFF.
      ++position_;
      c_ += static_cast<uint32_t>(next) << 9;
      count_ = 7;
    }
  } else {
    ++position_;
    c_ += static_cast<uint32_t>(next) << 8;
    count_ = 8;
  }
}

}  // namespace scryva
