#include "pdf/filters/ccitt_fax_decoder.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/packed_row.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_error.h"

namespace scryva {

// ---- bit input ----

bool CcittFaxDecoder::BitInput::NextByte(uint8_t& byte) {
  while (cursor_ == window_.size()) {
    if (ended_) return false;
    window_ = input_.NextCodedBytes();
    cursor_ = 0;
    if (window_.empty()) ended_ = true;
  }
  byte = window_[cursor_++];
  return true;
}

void CcittFaxDecoder::BitInput::Fill(int n) {
  // Past the end of the data, 0 bytes are read: they make a row damaged or end the data at
  // the next row start.
  while (count_ < n) {
    uint8_t byte = 0;
    NextByte(byte);
    bits_ = (bits_ << 8) | byte;
    count_ += 8;
  }
}

bool CcittFaxDecoder::BitInput::Exhausted() {
  if (cursor_ == window_.size() && !ended_) {
    // Looks at the next window without losing the bits held: Fill only appends.
    uint8_t byte = 0;
    if (NextByte(byte)) {
      --cursor_;
      return false;
    }
  }
  if (!ended_ || cursor_ != window_.size()) return false;
  const uint64_t unread = count_ == 64 ? bits_ : bits_ & ((uint64_t{1} << count_) - 1);
  return unread == 0;
}

void CcittFaxDecoder::BitInput::Reset() {
  window_ = {};
  cursor_ = 0;
  ended_ = false;
  bits_ = 0;
  count_ = 0;
}

// ---- decoder ----

CcittFaxDecoder::CcittFaxDecoder(EngineContext& ctx, const CcittFaxParameters& parameters,
                                 CcittFaxInput& input)
    : ctx_(ctx), parameters_(parameters), bits_(input) {
  if (parameters.columns < 1 || parameters.columns > CcittFaxParameters::kMaxColumns ||
      parameters.rows < 0) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  const int32_t capacity = parameters.columns + 4;
  row_bytes_ = (static_cast<size_t>(parameters.columns) + 7) / 8;
  const size_t list_bytes = sizeof(int32_t) * static_cast<size_t>(capacity);
  storage_ = static_cast<int32_t*>(AllocateOrThrow(ctx, 2 * list_bytes + row_bytes_));
  out_row_ = reinterpret_cast<uint8_t*>(storage_ + 2 * capacity);
  reference_ = FaxChangeList(storage_, capacity);
  current_ = FaxChangeList(storage_ + capacity, capacity);
  reference_.Terminate(parameters.columns);
}

CcittFaxDecoder::~CcittFaxDecoder() { FreeAccounted(ctx_, storage_); }

void CcittFaxDecoder::Rewind() {
  bits_.Reset();
  const int32_t capacity = parameters_.columns + 4;
  reference_ = FaxChangeList(storage_, capacity);
  current_ = FaxChangeList(storage_ + capacity, capacity);
  reference_.Terminate(parameters_.columns);
  out_offset_ = 0;
  out_pending_ = false;
  at_end_ = false;
  done_ = false;
  resync_ = false;
  rows_completed_ = 0;
  damaged_in_series_ = 0;
  damaged_in_all_ = 0;
}

size_t CcittFaxDecoder::MemorySize() const {
  return sizeof(*this) + 2 * sizeof(int32_t) * static_cast<size_t>(parameters_.columns + 4) +
         row_bytes_;
}

size_t CcittFaxDecoder::Decode(std::span<uint8_t> buffer) {
  size_t written = 0;
  while (written < buffer.size()) {
    if (!out_pending_) {
      if (!ProduceRow()) break;
      out_pending_ = true;
      out_offset_ = 0;
    }
    const size_t take = std::min(row_bytes_ - out_offset_, buffer.size() - written);
    std::memcpy(buffer.data() + written, out_row_ + out_offset_, take);
    written += take;
    out_offset_ += take;
    if (out_offset_ == row_bytes_) out_pending_ = false;
  }
  if (written == 0 && !out_pending_ && done_) at_end_ = true;
  return written;
}

bool CcittFaxDecoder::ProduceRow() {
  const RowStart start = StartRow();
  if (start == RowStart::kEnd) {
    done_ = true;
    return false;
  }
  if (start == RowStart::kDamaged) return TakeDamagedRow(true);

  const int32_t width = parameters_.columns;
  const FaxRowStatus status =
      start == RowStart::kOneDimensional
          ? DecodeFaxRow1D(bits_, width, current_, true)
          : DecodeFaxRow2D(bits_, reference_.Data(), width, current_, true);
  if (status == FaxRowStatus::kInvalidCode) ThrowRuntimeError(ctx_, kMalformed);
  if (status != FaxRowStatus::kComplete) return TakeDamagedRow(false);

  damaged_in_series_ = 0;
  RenderRow(current_);
  current_.Terminate(width);
  reference_.Swap(current_);
  ++rows_completed_;
  return true;
}

CcittFaxDecoder::RowStart CcittFaxDecoder::StartRow() {
  const CcittFaxParameters& p = parameters_;
  if (done_) return RowStart::kEnd;
  if (p.rows > 0 && rows_completed_ >= p.rows && !p.end_of_block) return RowStart::kEnd;
  if (p.encoded_byte_align && !p.end_of_line) bits_.AlignToByte();

  int eols = 0;
  if (resync_) {
    // After a damaged row decoding resumes at the next end-of-line code; in mixed coding the
    // row after it must be one-dimensional, as it cannot lean on the damaged one.
    resync_ = false;
    if (!ScanToEndOfLine() || !ConsumeEndOfLine()) return RowStart::kEnd;
    eols = 1;
    if (p.k > 0 && bits_.Peek(1) == 0) return RowStart::kDamaged;
  } else if (p.end_of_line && rows_completed_ == 0 && damaged_in_all_ == 0) {
    if (!ScanToEndOfLine()) return RowStart::kEnd;
  }

  const int closing = p.k < 0 ? 2 : (p.damaged_rows_before_error > 0 ? 3 : 6);
  // The closing sequence ends the data: nothing after it is looked at.
  while (eols < closing) {
    if (AtEndOfLine()) {
      if (!ConsumeEndOfLine()) break;
      ++eols;
      continue;
    }
    // In mixed coding each end-of-line code of the closing sequence carries its tag bit.
    if (p.k > 0 && eols > 0 && (bits_.Peek(12) & 0x7FF) == 0 && !bits_.Exhausted()) {
      bits_.Skip(1);
      continue;
    }
    break;
  }
  if (eols >= closing) return RowStart::kEnd;
  if (eols > 1) return RowStart::kDamaged;
  if (eols == 0) {
    // Data that ends cleanly after a row ends the image, whether or not an end-of-block code
    // was promised: the rows decoded so far are all there is.
    if (bits_.Exhausted()) return RowStart::kEnd;
    if (p.end_of_line) return RowStart::kDamaged;
  }

  if (p.k < 0) return RowStart::kTwoDimensional;
  if (p.k > 0) {
    const uint32_t tag = bits_.Peek(1);
    bits_.Skip(1);
    return tag != 0 ? RowStart::kOneDimensional : RowStart::kTwoDimensional;
  }
  return RowStart::kOneDimensional;
}

bool CcittFaxDecoder::AtEndOfLine() {
  // Eleven 0 bits can only start an end-of-line code (with any fill in front of it); when
  // nothing but padding follows they are no code at all.
  return (bits_.Peek(12) >> 1) == 0 && !bits_.Exhausted();
}

bool CcittFaxDecoder::ScanToEndOfLine() {
  for (;;) {
    if (bits_.Exhausted()) return false;
    if ((bits_.Peek(12) >> 1) == 0) return true;
    bits_.Skip(1);
  }
}

bool CcittFaxDecoder::ConsumeEndOfLine() {
  // The 0 bits may run to the end of the data: then there is no code, only padding.
  while (bits_.Peek(8) == 0) {
    if (bits_.Exhausted()) return false;
    bits_.Skip(8);
  }
  while (bits_.Peek(1) == 0) bits_.Skip(1);
  bits_.Skip(1);
  return true;
}

bool CcittFaxDecoder::TakeDamagedRow(bool at_row_start) {
  const CcittFaxParameters& p = parameters_;
  if (!at_row_start && p.rows == 0) {
    done_ = true;
    return false;
  }
  ++damaged_in_all_;
  ++damaged_in_series_;
  if (p.damaged_rows_before_error < damaged_in_all_ || p.k < 0 || !p.end_of_line) {
    done_ = true;
    return false;
  }
  // The first damaged row of a series repeats the last good row; later ones are white.
  if (damaged_in_series_ == 1) {
    RenderRow(reference_);
  } else {
    RenderWhiteRow();
  }
  ++rows_completed_;
  resync_ = true;
  return true;
}

void CcittFaxDecoder::RenderWhiteRow() {
  const bool white = !parameters_.black_is_1;
  std::memset(out_row_, white ? 0xFF : 0x00, row_bytes_);
  const int32_t width = parameters_.columns;
  if ((width & 7) != 0) FillPackedSpan(out_row_, width, static_cast<int32_t>(row_bytes_ * 8), false);
}

void CcittFaxDecoder::RenderRow(const FaxChangeList& row) {
  RenderWhiteRow();
  const bool black = parameters_.black_is_1;
  const int32_t width = parameters_.columns;
  const int32_t* changes = row.Data();
  for (int32_t i = 0; i < row.Count(); i += 2) {
    const int32_t end = i + 1 < row.Count() ? changes[i + 1] : width;
    FillPackedSpan(out_row_, changes[i], end, black);
  }
}

}  // namespace scryva
