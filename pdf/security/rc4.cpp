#include "pdf/security/rc4.h"

#include <cassert>
#include <utility>

namespace scryva {

void Rc4::Init(std::span<const uint8_t> key) {
  // Every caller derives its key, so an empty one is a programming error, never file input;
  // should one arrive with assertions off, it schedules as one zero byte instead of dividing
  // by zero.
  assert(!key.empty());
  for (int n = 0; n < 256; ++n) permutation_[n] = static_cast<uint8_t>(n);
  uint8_t j = 0;
  const size_t key_size = key.empty() ? 1 : key.size();
  for (size_t n = 0; n < 256; ++n) {
    const uint8_t key_byte = key.empty() ? 0 : key[n % key_size];
    j = static_cast<uint8_t>(j + permutation_[n] + key_byte);
    std::swap(permutation_[n], permutation_[j]);
  }
  i_ = 0;
  j_ = 0;
}

void Rc4::Crypt(std::span<const uint8_t> in, uint8_t* out) {
  // Indexes kept in locals so that the compiler need not reload them after every store.
  uint8_t i = i_;
  uint8_t j = j_;
  for (size_t n = 0; n < in.size(); ++n) {
    i = static_cast<uint8_t>(i + 1);
    const uint8_t si = permutation_[i];
    j = static_cast<uint8_t>(j + si);
    const uint8_t sj = permutation_[j];
    permutation_[i] = sj;
    permutation_[j] = si;
    out[n] = static_cast<uint8_t>(in[n] ^ permutation_[static_cast<uint8_t>(si + sj)]);
  }
  i_ = i;
  j_ = j;
}

}  // namespace scryva
