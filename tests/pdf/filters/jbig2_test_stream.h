#pragma once
// Writers for JBIG2 test data: segment headers and the fields of the segment types the
// decoder knows, MMR coding of bitmaps (horizontal mode only, which any row allows), and an
// MQ encoder written from the coder's definition, independent of the decoder.

#include <cstdint>
#include <span>
#include <vector>

#include "pdf/filters/fax_codes.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "tests/support/bit_writer.h"

namespace scryva::testing {

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

struct Jbig2SegmentSpec {
  uint32_t number = 0;
  uint8_t type = 0;
  std::vector<uint32_t> referred;
  uint32_t page = 1;
  std::vector<uint8_t> data;
  bool unknown_length = false;  // write 0xFFFFFFFF as the data length
};

inline void AppendSegment(std::vector<uint8_t>& out, const Jbig2SegmentSpec& s) {
  PutU32(out, s.number);
  const bool long_page = s.page > 255;
  out.push_back(static_cast<uint8_t>(s.type | (long_page ? 0x40 : 0)));
  out.push_back(static_cast<uint8_t>(s.referred.size() << 5));
  const int size = s.number <= 256 ? 1 : (s.number <= 65536 ? 2 : 4);
  for (uint32_t r : s.referred) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(r >> (8 * i)));
  }
  if (long_page) {
    PutU32(out, s.page);
  } else {
    out.push_back(static_cast<uint8_t>(s.page));
  }
  PutU32(out, s.unknown_length ? 0xFFFFFFFF : static_cast<uint32_t>(s.data.size()));
  out.insert(out.end(), s.data.begin(), s.data.end());
}

inline std::vector<uint8_t> Stream(const std::vector<Jbig2SegmentSpec>& segments) {
  std::vector<uint8_t> out;
  for (const Jbig2SegmentSpec& s : segments) AppendSegment(out, s);
  return out;
}

// flags: bit 2 default pixel, bits 3-4 default operator, bit 6 operator overridden.
inline std::vector<uint8_t> PageInfo(uint32_t width, uint32_t height, uint8_t flags = 0,
                                     uint16_t striping = 0) {
  std::vector<uint8_t> out;
  PutU32(out, width);
  PutU32(out, height);
  PutU32(out, 0);
  PutU32(out, 0);
  out.push_back(flags);
  out.push_back(static_cast<uint8_t>(striping >> 8));
  out.push_back(static_cast<uint8_t>(striping));
  return out;
}

inline std::vector<uint8_t> RegionInfo(uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                                       uint8_t flags = 0) {
  std::vector<uint8_t> out;
  PutU32(out, width);
  PutU32(out, height);
  PutU32(out, x);
  PutU32(out, y);
  out.push_back(flags);
  return out;
}

// The data of a generic region at (0, y) over `coded`: arithmetic template 0 with its nominal
// adaptive pixels, no typical prediction.
inline std::vector<uint8_t> GenericRegion(uint32_t width, uint32_t height, uint32_t y,
                                          const std::vector<uint8_t>& coded) {
  std::vector<uint8_t> data = RegionInfo(width, height, 0, y);
  data.push_back(0x00);
  for (uint8_t b : {3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE}) data.push_back(b);
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

inline void PutRun(BitWriter& bits, int colour, int32_t run) {
  const std::span<const FaxCode> codes = colour == 0 ? FaxWhiteRunCodes() : FaxBlackRunCodes();
  auto put = [&](int32_t value) {
    for (const FaxCode& code : codes) {
      if (code.value == value) {
        bits.Put(code.bits, code.length);
        return;
      }
    }
  };
  while (run >= 2560) {
    put(2560);
    run -= 2560;
  }
  if (run >= 64) {
    put(run / 64 * 64);
    run %= 64;
  }
  put(run);
}

// MMR data for rows of 0/1 pixels (1 = black), every row in horizontal mode; `end_of_block`
// appends EOFB.
inline std::vector<uint8_t> MmrEncode(const std::vector<std::vector<int>>& rows,
                                      bool end_of_block = true) {
  BitWriter bits;
  for (const std::vector<int>& row : rows) {
    const int32_t width = static_cast<int32_t>(row.size());
    int32_t x = 0;
    while (x < width) {
      int32_t white = 0, black = 0;
      while (x + white < width && row[x + white] == 0) ++white;
      while (x + white + black < width && row[x + white + black] == 1) ++black;
      bits.Put(1, 3);  // horizontal mode: 001
      PutRun(bits, 0, white);
      PutRun(bits, 1, black);
      x += white + black;
    }
  }
  if (end_of_block) {
    bits.Put(1, 12);
    bits.Put(1, 12);
  }
  return bits.Bytes();
}

// The MQ encoder: contexts keep the same packed state as the decoder's stores.
class MqEncoder {
 public:
  void Encode(int decision, uint8_t& context) {
    const uint32_t index = context >> 1;
    const uint32_t mps = context & 1;
    const uint32_t qe = MqDecoder::kQe[index];
    a_ -= qe;
    if (static_cast<uint32_t>(decision) == mps) {
      if ((a_ & 0x8000) == 0) {
        if (a_ < qe) {
          a_ = qe;
        } else {
          c_ += qe;
        }
        context = static_cast<uint8_t>((MqDecoder::kNextMps[index] << 1) | mps);
        Renormalize();
      } else {
        c_ += qe;
      }
    } else {
      if (a_ < qe) {
        c_ += qe;
      } else {
        a_ = qe;
      }
      context = static_cast<uint8_t>((MqDecoder::kNextLps[index] << 1) |
                                     (mps ^ MqDecoder::kSwitch[index]));
      Renormalize();
    }
  }
  // The decision whose coding keeps the code in the upper part of the interval (the MPS,
  // unless the interval left to it would be the smaller part): decisions chosen so, one after
  // the other, make the code all 1 bits, which a decoder supplies itself past the end of its
  // data.
  int UpperDecision(uint8_t context) const {
    const uint32_t qe = MqDecoder::kQe[context >> 1];
    const int mps = context & 1;
    return a_ - qe < qe ? mps ^ 1 : mps;
  }

  // Ends the code and appends the marker 0xFF 0xAC.
  std::vector<uint8_t> Finish() {
    const uint32_t top = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= top) c_ -= 0x8000;
    c_ <<= count_;
    ByteOut();
    c_ <<= count_;
    ByteOut();
    std::vector<uint8_t> out(bytes_.begin() + 1, bytes_.end());
    if (!out.empty() && out.back() == 0xFF) out.pop_back();
    out.push_back(0xFF);
    out.push_back(0xAC);
    return out;
  }

 private:
  void Renormalize() {
    do {
      a_ <<= 1;
      c_ <<= 1;
      if (--count_ == 0) ByteOut();
    } while ((a_ & 0x8000) == 0);
  }
  void ByteOut() {
    uint8_t& b = bytes_.back();
    if (b == 0xFF) {
      bytes_.push_back(static_cast<uint8_t>(c_ >> 20));
      c_ &= 0xFFFFF;
      count_ = 7;
    } else if (c_ < 0x8000000) {
      bytes_.push_back(static_cast<uint8_t>(c_ >> 19));
      c_ &= 0x7FFFF;
      count_ = 8;
    } else {
      ++b;
      if (b == 0xFF) {
        c_ &= 0x7FFFFFF;
        bytes_.push_back(static_cast<uint8_t>(c_ >> 20));
        c_ &= 0xFFFFF;
        count_ = 7;
      } else {
        bytes_.push_back(static_cast<uint8_t>(c_ >> 19));
        c_ &= 0x7FFFF;
        count_ = 8;
      }
    }
  }

  std::vector<uint8_t> bytes_ = {0};  // a byte before the first, which a carry may reach
  uint32_t a_ = 0x8000;
  uint32_t c_ = 0;
  int count_ = 12;
};

}  // namespace scryva::testing
