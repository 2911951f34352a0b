#pragma once
// The decoder behind CCITTFaxDecode: T.4 (one- and two-dimensional) and T.6 coded bilevel
// images, decoded row by row into packed rows (most significant bit first, white as 1 unless
// BlackIs1).

#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/filters/ccitt_fax_parameters.h"
#include "pdf/filters/fax_row_decoder.h"

namespace scryva {

class EngineContext;

// Where the decoder takes its coded bytes from: the stream filter hands over its upstream
// blocks one after the other.
class CcittFaxInput {
 public:
  // The next bytes of coded data; an empty span once the data has ended (and on every call
  // after that).
  virtual std::span<const uint8_t> NextCodedBytes() = 0;

 protected:
  ~CcittFaxInput() = default;
};

class CcittFaxDecoder {
 public:
  // Runtime code 2 when Columns is outside 1..kMaxColumns or Rows is negative; code 0 when the
  // row arrays cannot be had.
  CcittFaxDecoder(EngineContext& ctx, const CcittFaxParameters& parameters, CcittFaxInput& input);
  CcittFaxDecoder(const CcittFaxDecoder&) = delete;
  CcittFaxDecoder& operator=(const CcittFaxDecoder&) = delete;
  ~CcittFaxDecoder();

  // Writes decoded rows, RowBytes() bytes each, into `buffer`; rows continue across calls.
  // Returns the bytes written: fewer than asked for only when no further row can be decoded.
  // Runtime code 2 for bits that are no valid code.
  size_t Decode(std::span<uint8_t> buffer);
  // Set by a Decode call that found no row pending and none left.
  bool IsAtEnd() const { return at_end_; }
  // Back to the state of construction; the caller rewinds the input.
  void Rewind();

  size_t RowBytes() const { return row_bytes_; }
  int64_t RowsDecoded() const { return rows_completed_; }
  size_t MemorySize() const;

 private:
  class BitInput {
   public:
    explicit BitInput(CcittFaxInput& input) : input_(input) {}
    uint32_t Peek(int n) {
      if (count_ < n) Fill(n);
      return static_cast<uint32_t>(bits_ >> (count_ - n)) & ((1u << n) - 1);
    }
    void Skip(int n) {
      if (count_ < n) Fill(n);
      count_ -= n;
    }
    void AlignToByte() { count_ -= count_ & 7; }
    // True when the data has ended and no set bit is left: only padding remains.
    bool Exhausted();
    void Reset();

   private:
    // Loads whole bytes until `n` bits are held, and no further: data embedded in a content
    // stream (an inline image) ends where the decoder stops, so reading ahead would swallow
    // what follows it.
    void Fill(int n);
    bool NextByte(uint8_t& byte);

    CcittFaxInput& input_;
    std::span<const uint8_t> window_;
    size_t cursor_ = 0;
    bool ended_ = false;
    uint64_t bits_ = 0;  // the low `count_` bits are unread
    int count_ = 0;
  };

  enum class RowStart { kOneDimensional, kTwoDimensional, kDamaged, kEnd };

  bool ProduceRow();
  RowStart StartRow();
  bool ScanToEndOfLine();
  bool AtEndOfLine();
  bool ConsumeEndOfLine();
  bool TakeDamagedRow(bool at_row_start);
  void RenderRow(const FaxChangeList& row);
  void RenderWhiteRow();

  EngineContext& ctx_;
  const CcittFaxParameters parameters_;
  BitInput bits_;
  size_t row_bytes_ = 0;
  int32_t* storage_ = nullptr;  // both change lists
  uint8_t* out_row_ = nullptr;  // the packed row being handed out
  FaxChangeList reference_;
  FaxChangeList current_;

  size_t out_offset_ = 0;
  bool out_pending_ = false;
  bool at_end_ = false;
  bool done_ = false;
  bool resync_ = false;  // the last row was damaged: find the next end-of-line code
  // 64-bit: a long stream of one-bit rows could pass 2^31 rows.
  int64_t rows_completed_ = 0;
  int64_t damaged_in_series_ = 0;
  int64_t damaged_in_all_ = 0;
};

}  // namespace scryva
