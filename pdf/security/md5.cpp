#include "pdf/security/md5.h"

#include <cstring>
#include <utility>

namespace scryva {
namespace {

// The sine table: entry i is the integer part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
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

// One of the 64 steps. The four words rotate roles from step to step instead of being moved,
// and every index is a constant, so that the words stay in registers once the steps are
// expanded.
template <int kStep>
inline void Step(uint32_t (&v)[4], const uint32_t (&x)[16]) {
  constexpr int kRound = kStep / 16;
  constexpr int kA = (4 - kStep % 4) % 4;
  constexpr int kB = (kA + 1) % 4, kC = (kA + 2) % 4, kD = (kA + 3) % 4;
  uint32_t mix;
  int word;
  if constexpr (kRound == 0) {
    mix = (v[kB] & v[kC]) | (~v[kB] & v[kD]);
    word = kStep;
  } else if constexpr (kRound == 1) {
    mix = (v[kD] & v[kB]) | (~v[kD] & v[kC]);
    word = (5 * kStep + 1) % 16;
  } else if constexpr (kRound == 2) {
    mix = v[kB] ^ v[kC] ^ v[kD];
    word = (3 * kStep + 5) % 16;
  } else {
    mix = v[kC] ^ (v[kB] | ~v[kD]);
    word = (7 * kStep) % 16;
  }
  v[kA] = v[kB] + RotateLeft(v[kA] + mix + kSineTable[kStep] + x[word], kShifts[kRound][kStep % 4]);
}

template <int... kSteps>
inline void Steps(uint32_t (&v)[4], const uint32_t (&x)[16],
                  std::integer_sequence<int, kSteps...>) {
  (Step<kSteps>(v, x), ...);
}

}  // namespace

void Md5::Init() {
  state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  length_ = 0;
}

void Md5::Transform(const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);
  uint32_t v[4] = {state_[0], state_[1], state_[2], state_[3]};
  Steps(v, x, std::make_integer_sequence<int, 64>());
  for (int i = 0; i < 4; ++i) state_[i] += v[i];
}

void Md5::Update(std::span<const uint8_t> data) {
  // An empty span may have no data pointer at all, which memcpy must never be given.
  if (data.empty()) return;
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
