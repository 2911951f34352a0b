#include "pdf/filters/lzw_filter.h"

#include <algorithm>
#include <utility>

namespace scryva {

namespace {
constexpr int kClearTable = 256;
constexpr int kLzwEndOfData = 257;
constexpr int kFirstEntry = 258;
}  // namespace

LzwFilter::LzwFilter(EngineContext& ctx, ProviderHandle upstream, const LzwParameters& parameters)
    : StreamFilter(ctx, std::move(upstream)), early_change_(parameters.early_change == 1) {
  ResetTable();
}

void LzwFilter::ResetTable() {
  entries_ = 0;
  width_ = 9;
  growth_point_ = 254 - early_change_;
}

void LzwFilter::Rewind() {
  StreamFilter::Rewind();
  ResetTable();
  bits_used_ = 0;
  held_code_ = -1;
  made_entry_ = false;
}

int LzwFilter::ReadCode() {
  if (held_code_ >= 0) return std::exchange(held_code_, -1);
  made_entry_ = false;
  int code = 0;
  for (int needed = width_; needed > 0;) {
    if (!InputLeft()) {
      Refill();
      if (IsAtEnd()) return kLzwEndOfData;  // a last incomplete code is dropped
    }
    const int available = 8 - bits_used_;
    const int take = std::min(needed, available);
    code = code << take | ((*cursor_ >> (available - take)) & ((1 << take) - 1));
    needed -= take;
    bits_used_ += take;
    if (bits_used_ == 8) {
      ++cursor_;
      bits_used_ = 0;
    }
  }
  if (code == kClearTable) {
    ResetTable();
    return code;
  }
  if (code == kLzwEndOfData) {
    DiscardInput();
    bits_used_ = 0;
    return code;
  }
  // A full table stays as it is until the next clear code.
  if (entries_ == kTableSize) return code;
  if (entries_ == growth_point_) {
    // The codes after this one are a bit wider: after entry 511, 1023 and 2047 with early
    // change, after 512, 1024 and 2048 without; never beyond 12 bits.
    ++width_;
    growth_point_ = early_change_ + 2 * growth_point_ + kFirstEntry;
    if (growth_point_ > kTableSize - 3) growth_point_ = kTableSize;
  }
  if (code >= kFirstEntry + entries_) return kLzwEndOfData;
  if (code == kFirstEntry + entries_ - 1) {
    // The entry of the previous code, used at once: its last byte is its own first byte.
    table_[entries_ - 1].last = static_cast<uint8_t>(FirstByte(code));
  }
  Entry& entry = table_[entries_++];
  entry.prefix = static_cast<uint16_t>(code);
  entry.length = static_cast<uint8_t>(std::min<size_t>(StringLength(code) + 1, 255));
  made_entry_ = true;
  return code;
}

int LzwFilter::FirstByte(int code) const {
  while (code >= kFirstEntry) code = table_[code - kFirstEntry].prefix;
  return code;
}

size_t LzwFilter::StringLength(int code) const {
  if (code < kFirstEntry) return 1;
  if (table_[code - kFirstEntry].length < 255) return table_[code - kFirstEntry].length;
  size_t length = 1;
  while (code >= kFirstEntry) {
    code = table_[code - kFirstEntry].prefix;
    ++length;
  }
  return length;
}

void LzwFilter::CompletePreviousEntry(uint8_t first_byte) {
  if (made_entry_ && entries_ >= 2) table_[entries_ - 2].last = first_byte;
}

size_t LzwFilter::Decode(uint8_t* buffer, size_t capacity) {
  size_t written = 0;
  while (written < capacity) {
    const int code = ReadCode();
    if (code == kClearTable) continue;
    if (code == kLzwEndOfData) {
      SetAtEnd();
      break;
    }
    const size_t length = StringLength(code);
    if (length > capacity - written) {
      // The whole string comes at the start of the next call.
      held_code_ = code;
      CompletePreviousEntry(static_cast<uint8_t>(FirstByte(code)));
      break;
    }
    uint8_t* out = buffer + written + length;
    int c = code;
    while (c >= kFirstEntry) {
      *--out = table_[c - kFirstEntry].last;
      c = table_[c - kFirstEntry].prefix;
    }
    *--out = static_cast<uint8_t>(c);
    CompletePreviousEntry(*out);
    written += length;
  }
  return written;
}

void CreateLzwFilter(EngineContext& ctx, ProviderHandle& provider,
                     const LzwParameters& parameters, const PredictorParameters& predictor) {
  WrapProvider<LzwFilter>(ctx, provider, parameters);
  CreatePredictorFilter(ctx, provider, predictor);
}

}  // namespace scryva
