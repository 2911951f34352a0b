#include "pdf/security/md5.h"

#include <cstring>

namespace scryva {
namespace {

// The sine table: entry i is the integer part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391,
};

// Left rotations of each round, four per round, used in turn.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t LoadLittleEndian(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLittleEndian(uint32_t value, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void Md5::Init() {
  state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  length_ = 0;
}

void Md5::Transform(const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // The four rounds differ only in their mixing function and in the order in which they take
  // the message words; the loop is unrolled by the compiler.
  for (int step = 0; step < 64; ++step) {
    const int round = step / 16;
    uint32_t mix;
    int word;
    switch (round) {
      case 0:
        mix = (b & c) | (~b & d);
        word = step;
        break;
      case 1:
        mix = (d & b) | (~d & c);
        word = (5 * step + 1) % 16;
        break;
      case 2:
        mix = b ^ c ^ d;
        word = (3 * step + 5) % 16;
        break;
      default:
        mix = c ^ (b | ~d);
        word = (7 * step) % 16;
        break;
    }
    const uint32_t sum = a + mix + kSineTable[step] + x[word];
    a = d;
    d = c;
    c = b;
    b = b + RotateLeft(sum, kShifts[round][step % 4]);
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::Update(std::span<const uint8_t> data) {
  size_t used = static_cast<size_t>(length_ % 64);
  length_ += data.size();
  const uint8_t* next = data.data();
  size_t left = data.size();
  if (used != 0) {
    const size_t take = left < 64 - used ? left : 64 - used;
    std::memcpy(pending_.data() + used, next, take);
    next += take;
    left -= take;
    used += take;
    if (used < 64) return;
    Transform(pending_.data());
  }
  for (; left >= 64; next += 64, left -= 64) Transform(next);
  if (left != 0) std::memcpy(pending_.data(), next, left);
}

Md5Digest Md5::Final() {
  // The message is closed by one 0x80 byte, zeros up to 8 bytes short of a block boundary, and
  // the message length in bits, least significant byte first.
  uint8_t trailer[72] = {0x80};
  const size_t used = static_cast<size_t>(length_ % 64);
  const size_t zeros = used < 56 ? 55 - used : 119 - used;
  const uint64_t bits = length_ * 8;
  for (int i = 0; i < 8; ++i) trailer[1 + zeros + i] = static_cast<uint8_t>(bits >> (8 * i));
  Update({trailer, 1 + zeros + 8});

  Md5Digest digest;
  for (int i = 0; i < 4; ++i) StoreLittleEndian(state_[i], digest.data() + 4 * i);
  Init();
  return digest;
}

Md5Digest Md5::Compute(std::span<const uint8_t> data) {
  Md5 md5;
  md5.Update(data);
  return md5.Final();
}

}  // namespace scryva
