#pragma once
// Writers for the coded fields of JBIG2 test data, written from the coding rules and not
// from the decoder: integers and symbol IDs for the arithmetic coder, canonical Huffman codes
// with their range bits, symbol-ID tables, custom tables segments, and the dictionaries and
// regions built from them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pdf/filters/jbig2/huffman_table.h"
#include "pdf/filters/jbig2/standard_huffman_tables.h"
#include "tests/pdf/filters/jbig2_test_stream.h"

namespace scryva::testing {

// Writes an integer (or the out-of-band value) as the integer decoding procedure reads it.
inline void EncodeInteger(MqEncoder& encoder, uint8_t* contexts, int64_t value, bool oob = false) {
  uint32_t prev = 1;
  auto bit = [&](int d) {
    encoder.Encode(d, contexts[prev]);
    prev = prev < 256 ? (prev << 1) | static_cast<uint32_t>(d)
                      : (((prev << 1) | static_cast<uint32_t>(d)) & 511) | 256;
  };
  auto bits = [&](uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bit(static_cast<int>((v >> i) & 1));
  };
  if (oob) {
    bit(1);
    bit(0);
    bits(0, 2);
    return;
  }
  const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
  bit(value < 0 ? 1 : 0);
  struct Range { int prefix; int length; uint64_t low; };
  const Range ranges[] = {{0, 2, 0}, {1, 4, 4}, {2, 6, 20}, {3, 8, 84}, {4, 12, 340}, {5, 32, 4436}};
  for (const Range& range : ranges) {
    if (range.prefix == 5 || magnitude < range.low + (uint64_t{1} << range.length)) {
      for (int i = 0; i < range.prefix; ++i) bit(1);
      if (range.prefix < 5) bit(0);
      bits(magnitude - range.low, range.length);
      return;
    }
  }
}

// Writes a symbol ID of `length` bits as the symbol-ID procedure reads it.
inline void EncodeSymbolId(MqEncoder& encoder, uint8_t* contexts, int length, uint32_t id) {
  uint32_t prev = 1;
  for (int i = length - 1; i >= 0; --i) {
    const int bit = static_cast<int>((id >> i) & 1);
    encoder.Encode(bit, contexts[prev]);
    prev = (prev << 1) | static_cast<uint32_t>(bit);
  }
}

struct HuffmanCode {
  uint32_t code = 0;
  int length = 0;  // 0: no code
};

// Canonical codes for prefix lengths given in line order: codes of one length follow each
// other, and the first code of a length is (first code + count of the length below) x 2.
inline std::vector<HuffmanCode> CanonicalCodes(const std::vector<int>& lengths) {
  int longest = 0;
  for (int length : lengths) longest = std::max(longest, length);
  std::vector<uint32_t> count(static_cast<size_t>(longest) + 1, 0);
  for (int length : lengths) {
    if (length > 0) ++count[static_cast<size_t>(length)];
  }
  std::vector<uint32_t> next(static_cast<size_t>(longest) + 1, 0);
  uint32_t code = 0;
  for (int length = 1; length <= longest; ++length) {
    code = (code + (length > 1 ? count[static_cast<size_t>(length) - 1] : 0)) << 1;
    next[static_cast<size_t>(length)] = code;
  }
  std::vector<HuffmanCode> codes;
  for (int length : lengths) {
    codes.push_back(length > 0 ? HuffmanCode{next[static_cast<size_t>(length)]++, length}
                               : HuffmanCode{});
  }
  return codes;
}

// Writes values with a table given by its lines.
class HuffmanWriter {
 public:
  explicit HuffmanWriter(std::span<const Jbig2HuffmanLine> lines)
      : lines_(lines.begin(), lines.end()) {
    std::vector<int> lengths;
    for (const Jbig2HuffmanLine& line : lines_) lengths.push_back(line.prefix_length);
    codes_ = CanonicalCodes(lengths);
  }
  static HuffmanWriter Standard(int number) {
    return HuffmanWriter(Jbig2StandardTableLines(number));
  }

  void Put(BitWriter& bits, int64_t value) const {
    // An ordinary line first, then the range lines.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < lines_.size(); ++i) {
        const Jbig2HuffmanLine& line = lines_[i];
        if (line.oob || line.prefix_length == 0) continue;
        const bool range_line = line.range_length == 32;
        if ((pass == 0) == range_line) continue;
        uint64_t offset;
        if (line.lower) {
          if (value > line.range_low) continue;
          offset = static_cast<uint64_t>(line.range_low - value);
        } else if (range_line) {
          if (value < line.range_low) continue;
          offset = static_cast<uint64_t>(value - line.range_low);
        } else {
          if (value < line.range_low ||
              value >= line.range_low + (int64_t{1} << line.range_length)) {
            continue;
          }
          offset = static_cast<uint64_t>(value - line.range_low);
        }
        bits.Put(codes_[i].code, codes_[i].length);
        if (line.range_length == 32) {
          bits.Put(static_cast<uint32_t>(offset >> 16), 16);
          bits.Put(static_cast<uint32_t>(offset & 0xFFFF), 16);
        } else {
          bits.Put(static_cast<uint32_t>(offset), line.range_length);
        }
        return;
      }
    }
    throw std::string("no line holds the value");
  }
  void PutOob(BitWriter& bits) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].oob) {
        bits.Put(codes_[i].code, codes_[i].length);
        return;
      }
    }
    throw std::string("the table has no out-of-band line");
  }

 private:
  std::vector<Jbig2HuffmanLine> lines_;
  std::vector<HuffmanCode> codes_;
};

// The symbol-ID table of a Huffman text region for the given code lengths: every run code
// gets 6 bits (so run code i is written as i), then one run code per symbol; byte-aligned
// after. Returns the symbols' codes.
inline std::vector<HuffmanCode> PutSymbolIdTable(BitWriter& bits, const std::vector<int>& lengths) {
  for (int i = 0; i < 35; ++i) bits.Put(6, 4);
  for (int length : lengths) bits.Put(static_cast<uint32_t>(length), 6);
  bits.Align();
  return CanonicalCodes(lengths);
}

// Rows of '#' (black) and '.' (white).
using Picture = std::vector<std::string>;

inline int PixelOf(const Picture& picture, size_t x, size_t y) {
  return picture[y][x] == '#' ? 1 : 0;
}

// A Huffman-coded symbol dictionary without refinement, its height classes stored
// uncompressed. DH with table B.4, DW with B.3 (widths may shrink), sizes and export runs
// with B.1.
class HuffmanDictionaryWriter {
 public:
  // A height class: its height step, then its symbols (all of the class's height).
  void HeightClass(int64_t height_step, const std::vector<Picture>& symbols) {
    HuffmanWriter::Standard(4).Put(bits_, height_step);
    height_ += height_step;
    int64_t width = 0;
    for (const Picture& symbol : symbols) {
      const auto w = static_cast<int64_t>(symbol.empty() ? 0 : symbol[0].size());
      HuffmanWriter::Standard(3).Put(bits_, w - width);
      width = w;
    }
    HuffmanWriter::Standard(3).PutOob(bits_);
    HuffmanWriter::Standard(1).Put(bits_, 0);  // stored uncompressed
    bits_.Align();
    size_t total = 0;
    for (const Picture& symbol : symbols) total += symbol.empty() ? 0 : symbol[0].size();
    for (int64_t y = 0; y < height_; ++y) {
      BitWriter row;
      for (const Picture& symbol : symbols) {
        for (char c : symbol[static_cast<size_t>(y)]) row.Put(c == '#' ? 1 : 0, 1);
      }
      row.Put(0, static_cast<int>((8 - total % 8) % 8));
      for (uint8_t b : row.Bytes()) bits_.Put(b, 8);
    }
  }
  void ExportRuns(const std::vector<int64_t>& runs) {
    for (int64_t run : runs) HuffmanWriter::Standard(1).Put(bits_, run);
  }
  // The segment data: flags (SDHUFF, SDHUFFDW 1), the counts, then the coded data.
  std::vector<uint8_t> Data(uint32_t exported, uint32_t new_symbols) const {
    std::vector<uint8_t> out = {0x00, 0x11};
    PutU32(out, exported);
    PutU32(out, new_symbols);
    const std::vector<uint8_t> coded = bits_.Bytes();
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
  }

 private:
  BitWriter bits_;
  int64_t height_ = 0;
};

// Text region flags.
struct TextFlags {
  bool huffman = false;
  bool refine = false;
  int log_strips = 0;
  int ref_corner = 1;  // 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right
  bool transposed = false;
  int combination_op = 0;
  int default_pixel = 0;
  int ds_offset = 0;  // -16 to 15
  int refinement_template = 0;

  uint16_t Bits() const {
    return static_cast<uint16_t>(
        (huffman ? 1 : 0) | (refine ? 2 : 0) | (log_strips << 2) | (ref_corner << 4) |
        (transposed ? 0x40 : 0) | (combination_op << 7) | (default_pixel << 9) |
        ((ds_offset & 0x1F) << 10) | (refinement_template << 15));
  }
};

// A text region segment's data up to its coded part: region information, flags, Huffman
// flags, refinement adaptive pixels (template 0), the instance count.
inline std::vector<uint8_t> TextRegionHeader(uint32_t width, uint32_t height, uint32_t x,
                                             uint32_t y, const TextFlags& flags,
                                             uint32_t instances, uint16_t huffman_flags = 0) {
  std::vector<uint8_t> out = RegionInfo(width, height, x, y);
  const uint16_t bits = flags.Bits();
  out.push_back(static_cast<uint8_t>(bits >> 8));
  out.push_back(static_cast<uint8_t>(bits));
  if (flags.huffman) {
    out.push_back(static_cast<uint8_t>(huffman_flags >> 8));
    out.push_back(static_cast<uint8_t>(huffman_flags));
  }
  if (flags.refine && flags.refinement_template == 0) {
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF}) out.push_back(b);  // (-1, -1), (-1, -1)
  }
  PutU32(out, instances);
  return out;
}

// The integer and symbol-ID decisions of an arithmetic text region, in the order they are
// written.
class ArithTextWriter {
 public:
  explicit ArithTextWriter(int code_length)
      : code_length_(code_length), iaid_(size_t{2} << code_length, 0) {}

  void Dt(int64_t v) { EncodeInteger(encoder_, iadt_, v); }
  void Fs(int64_t v) { EncodeInteger(encoder_, iafs_, v); }
  void Ds(int64_t v) { EncodeInteger(encoder_, iads_, v); }
  void EndStrip() { EncodeInteger(encoder_, iads_, 0, true); }
  void It(int64_t v) { EncodeInteger(encoder_, iait_, v); }
  void Id(uint32_t id) { EncodeSymbolId(encoder_, iaid_.data(), code_length_, id); }
  void Ri(int64_t v) { EncodeInteger(encoder_, iari_, v); }
  std::vector<uint8_t> Finish() { return encoder_.Finish(); }

 private:
  MqEncoder encoder_;
  int code_length_;
  uint8_t iadt_[512] = {}, iafs_[512] = {}, iads_[512] = {}, iait_[512] = {}, iari_[512] = {};
  std::vector<uint8_t> iaid_;
};

// A tables segment's data: the flags, the range, the ordinary lines (prefix and range
// lengths), then the prefix lengths of the lower, upper and (with `oob`) out-of-band lines.
inline std::vector<uint8_t> TablesSegment(int prefix_bits, int range_bits, int32_t low,
                                          int32_t high,
                                          const std::vector<std::pair<int, int>>& lines,
                                          int lower, int upper, int oob = -1) {
  std::vector<uint8_t> out = {static_cast<uint8_t>((oob >= 0 ? 1 : 0) |
                                                   ((prefix_bits - 1) << 1) |
                                                   ((range_bits - 1) << 4))};
  PutU32(out, static_cast<uint32_t>(low));
  PutU32(out, static_cast<uint32_t>(high));
  BitWriter bits;
  for (const auto& [prefix, range] : lines) {
    bits.Put(static_cast<uint32_t>(prefix), prefix_bits);
    bits.Put(static_cast<uint32_t>(range), range_bits);
  }
  bits.Put(static_cast<uint32_t>(lower), prefix_bits);
  bits.Put(static_cast<uint32_t>(upper), prefix_bits);
  if (oob >= 0) bits.Put(static_cast<uint32_t>(oob), prefix_bits);
  const std::vector<uint8_t> coded = bits.Bytes();
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

}  // namespace scryva::testing
