#pragma once
// Encoders for the fixtures of stream-data tests: each writes data that one decode filter
// turns back into its input.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace scryva::testing {

inline std::string DeflateText(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), data.size(), 9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

// ASCIIHexDecode data with its end marker.
inline std::string HexText(const std::string& data) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : data) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

// ASCII85Decode data with its end marker; a final partial group as the format allows.
inline std::string Ascii85Text(const std::string& data) {
  std::string out;
  for (size_t at = 0; at < data.size(); at += 4) {
    const size_t n = std::min<size_t>(4, data.size() - at);
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
      value = value << 8 | (i < n ? static_cast<unsigned char>(data[at + i]) : 0u);
    }
    if (n == 4 && value == 0) {
      out += 'z';
      continue;
    }
    char group[5];
    for (int i = 4; i >= 0; --i) {
      group[i] = static_cast<char>('!' + value % 85);
      value /= 85;
    }
    out.append(group, n + 1);
  }
  return out + "~>";
}

// RunLengthDecode data: literal runs of at most 128 bytes, then the end byte.
inline std::string RunLengthText(const std::string& data) {
  std::string out;
  for (size_t at = 0; at < data.size(); at += 128) {
    const size_t n = std::min<size_t>(128, data.size() - at);
    out += static_cast<char>(n - 1);
    out += data.substr(at, n);
  }
  return out + '\x80';
}

// LZWDecode data of literal codes only (a clear code first, the end code last); short data
// keeps the codes 9 bits wide.
inline std::string LzwLiteralText(const std::string& data) {
  if (data.size() > 250) throw std::invalid_argument("literal LZW fixtures stay 9 bits wide");
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t code) {
    bits = bits << 9 | code;
    count += 9;
    while (count >= 8) {
      out += static_cast<char>(bits >> (count - 8));
      count -= 8;
    }
  };
  put(256);
  for (unsigned char c : data) put(c);
  put(257);
  if (count > 0) out += static_cast<char>(bits << (8 - count));
  return out;
}

// PNG "Up" rows (tag 2) of `columns` bytes each; the data must fill whole rows.
inline std::string PngUpRows(const std::string& data, size_t columns) {
  std::string out;
  std::string previous(columns, '\0');
  for (size_t at = 0; at < data.size(); at += columns) {
    out += '\x02';
    for (size_t i = 0; i < columns; ++i) out += static_cast<char>(data[at + i] - previous[i]);
    previous = data.substr(at, columns);
  }
  return out;
}

}  // namespace scryva::testing
