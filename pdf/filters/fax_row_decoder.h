#pragma once
// Decoding of one fax-coded row into its changing elements: one-dimensional rows (runs of
// alternating colour), two-dimensional rows (modes against a reference row) and uncompressed
// mode. Shared by the CCITT fax decoder and JBIG2's MMR regions, each with its own bit reader:
// any type with `uint32_t Peek(int n)` (the next n <= 13 bits, most significant first, 0 past
// the data) and `void Skip(int n)`.
//
// A row is the list of its changing elements: the positions where the colour changes,
// strictly increasing, each below the row width, starting white. A row that starts black has
// the change 0 first. As a reference row the list carries three sentinels equal to the width.

#include <cstdint>

#include "pdf/filters/fax_codes.h"

namespace scryva {

// Changing elements of one row, in storage its owner provides. The storage must hold
// width + 4 entries: a row has at most `width` changes, plus the sentinels.
class FaxChangeList {
 public:
  FaxChangeList() = default;
  FaxChangeList(int32_t* storage, int32_t capacity) : data_(storage), capacity_(capacity) {}

  void Clear() {
    count_ = 0;
    overflowed_ = false;
  }
  int32_t Count() const { return count_; }
  const int32_t* Data() const { return data_; }
  // The colour after the last change: 0 white, 1 black.
  int Colour() const { return count_ & 1; }

  // Adds a change at `position` (below the width, not before the last change). A change at
  // the same position as the last one undoes it: the run between them was empty.
  void Push(int32_t position) {
    if (count_ > 0 && data_[count_ - 1] == position) {
      --count_;
    } else if (count_ + 3 < capacity_) {
      data_[count_++] = position;
    } else {
      overflowed_ = true;
    }
  }
  // Set when a change did not fit: the storage was sized below the row width (a bound its
  // owner derived from the data), so the row cannot be what the data says.
  bool Overflowed() const { return overflowed_; }
  // Appends the sentinels that make the list usable as a reference row.
  void Terminate(int32_t width) {
    data_[count_] = width;
    data_[count_ + 1] = width;
    data_[count_ + 2] = width;
  }
  void Swap(FaxChangeList& other) {
    FaxChangeList held = *this;
    *this = other;
    other = held;
  }
  int32_t Capacity() const { return capacity_; }

 private:
  int32_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  bool overflowed_ = false;
};

enum class FaxRowStatus {
  kComplete,     // the row reached its width
  kEndOfLine,    // an end-of-line code, fill or the end of the data came before the width
  kOutOfRow,     // a run or mode would put a change outside the row
  kInvalidCode,  // bits that are no code of the table expected there
};

namespace fax_detail {

// One run: make-up codes, then a terminating code. `run` is the length.
template <class BitReader>
FaxRowStatus ReadRun(BitReader& bits, int colour, int32_t limit, int32_t& run) {
  const FaxLookupTable& table = colour == 0 ? kFaxWhiteRunTable : kFaxBlackRunTable;
  run = 0;
  for (;;) {
    const FaxCodeEntry code = FaxLookup(table, bits.Peek(kFaxLookupBits));
    if (code.length == 0 || code.value == kFaxRunExtension) return FaxRowStatus::kInvalidCode;
    if (code.value < 0) return FaxRowStatus::kEndOfLine;
    bits.Skip(code.length);
    run += code.value;
    // Bounds the sum before it can grow without end on a long string of make-up codes.
    if (run > limit) return FaxRowStatus::kOutOfRow;
    if (code.value < 64) return FaxRowStatus::kComplete;
  }
}

// Uncompressed mode, entered at `position`: code words give pixels of either colour until an
// exit code, whose last bit is the colour of the run that follows. On kComplete `position` is
// where coded runs resume and the list's colour is that of the next run.
template <class BitReader>
FaxRowStatus ReadUncompressed(BitReader& bits, int32_t width, FaxChangeList& row,
                              int32_t& position) {
  auto emit = [&](int32_t count, int colour) {
    if (count == 0) return true;
    if (count > width - position) return false;
    if (row.Colour() != colour) row.Push(position);
    position += count;
    return true;
  };
  for (;;) {
    // Every code word is a string of 0 bits ended by a 1: its zero count says what it is.
    const uint32_t next = bits.Peek(12);
    int zeros = 0;
    while (zeros < 12 && (next & (0x800u >> zeros)) == 0) ++zeros;
    if (zeros > 10) return FaxRowStatus::kInvalidCode;
    bits.Skip(zeros + 1);
    if (zeros <= 4) {
      // zeros white pixels, then one black pixel.
      if (!emit(zeros, 0) || !emit(1, 1)) return FaxRowStatus::kOutOfRow;
    } else if (zeros == 5) {
      if (!emit(5, 0)) return FaxRowStatus::kOutOfRow;
    } else {
      // Exit: zeros - 6 white pixels, then the colour of the next run.
      if (!emit(zeros - 6, 0)) return FaxRowStatus::kOutOfRow;
      const int next_colour = static_cast<int>(bits.Peek(1));
      bits.Skip(1);
      if (row.Colour() != next_colour && position < width) row.Push(position);
      return FaxRowStatus::kComplete;
    }
  }
}

}  // namespace fax_detail

// A one-dimensional row: alternating runs, white first, until the width is reached.
template <class BitReader>
FaxRowStatus DecodeFaxRow1D(BitReader& bits, int32_t width, FaxChangeList& row,
                            bool allow_uncompressed) {
  row.Clear();
  int32_t position = 0;
  while (position < width) {
    if (allow_uncompressed) {
      const FaxCodeEntry code = FaxLookup(kFaxWhiteRunTable, bits.Peek(kFaxLookupBits));
      if (code.value == kFaxRunExtension && code.length != 0) {
        bits.Skip(code.length);
        const FaxRowStatus status = fax_detail::ReadUncompressed(bits, width, row, position);
        if (status != FaxRowStatus::kComplete) return status;
        continue;
      }
    }
    int32_t run = 0;
    const FaxRowStatus status =
        fax_detail::ReadRun(bits, row.Colour(), width - position, run);
    if (status != FaxRowStatus::kComplete) return status;
    position += run;
    if (position < width) {
      row.Push(position);
    } else {
      break;
    }
  }
  return row.Overflowed() ? FaxRowStatus::kOutOfRow : FaxRowStatus::kComplete;
}

// A two-dimensional row against `reference` (a terminated change list of the same width).
template <class BitReader>
FaxRowStatus DecodeFaxRow2D(BitReader& bits, const int32_t* reference, int32_t width,
                            FaxChangeList& row, bool allow_uncompressed) {
  row.Clear();
  int32_t a0 = -1;  // before the first pixel: b1 may then be 0
  int32_t i = 0;    // index of b1 in the reference row
  while (a0 < width) {
    const int colour = row.Colour();
    // b1: the first change of the reference row right of a0 to the opposite of a0's colour.
    // Changes at even indices turn white to black. Start one back: the last search may have
    // stepped over a change of the wrong colour that now lies right of a0.
    if (i > 0) --i;
    while (reference[i] <= a0) ++i;
    if ((i & 1) != colour) ++i;
    const int32_t b1 = reference[i];
    const int32_t b2 = reference[i + 1];

    const FaxCodeEntry code = FaxLookup(kFaxModeTable, bits.Peek(kFaxLookupBits));
    if (code.length == 0) return FaxRowStatus::kInvalidCode;
    switch (code.value) {
      case kFaxPass:
        bits.Skip(code.length);
        a0 = b2;
        break;
      case kFaxHorizontal: {
        bits.Skip(code.length);
        const int32_t start = a0 < 0 ? 0 : a0;
        int32_t run1 = 0;
        int32_t run2 = 0;
        FaxRowStatus status = fax_detail::ReadRun(bits, colour, width - start, run1);
        if (status != FaxRowStatus::kComplete) return status;
        status = fax_detail::ReadRun(bits, colour ^ 1, width - start - run1, run2);
        if (status != FaxRowStatus::kComplete) return status;
        const int32_t a1 = start + run1;
        const int32_t a2 = a1 + run2;
        if (a1 < width) row.Push(a1);
        if (a2 < width) row.Push(a2);
        a0 = a2;
        break;
      }
      case kFaxModeEndOfLine:
      case kFaxModeZeroFill:
        return FaxRowStatus::kEndOfLine;
      case kFaxModeUncompressed: {
        if (!allow_uncompressed) return FaxRowStatus::kInvalidCode;
        bits.Skip(code.length);
        int32_t position = a0 < 0 ? 0 : a0;
        const FaxRowStatus status = fax_detail::ReadUncompressed(bits, width, row, position);
        if (status != FaxRowStatus::kComplete) return status;
        a0 = position;
        // The uncompressed pixels may have moved a0 far along: search b1 from the start.
        i = 0;
        break;
      }
      default: {  // vertical modes
        bits.Skip(code.length);
        const int32_t a1 = b1 + (code.value - kFaxVertical0);
        if (a1 < (a0 < 0 ? 0 : a0) || a1 > width) return FaxRowStatus::kOutOfRow;
        if (a1 < width) {
          row.Push(a1);
        } else {
          a0 = width;
          break;
        }
        a0 = a1;
        break;
      }
    }
  }
  return row.Overflowed() ? FaxRowStatus::kOutOfRow : FaxRowStatus::kComplete;
}

}  // namespace scryva
