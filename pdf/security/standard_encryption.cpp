#include "pdf/security/standard_encryption.h"

#include <algorithm>

#include "pdf/security/md5.h"
#include "pdf/security/rc4.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// Revisions 3 and 4 strengthen the keys by hashing the digest again this many times, and
// encrypt with this many RC4 passes under keys varied by the pass number.
constexpr int kExtraHashRounds = 50;
constexpr int kCipherPasses = 20;

// RC4 under `key` with every key byte XORed with `pass`.
void CryptPass(const CryptKey& key, uint8_t pass, std::span<uint8_t> data) {
  std::array<uint8_t, CryptKey::kMaxSize> varied;
  const std::span<const uint8_t> bytes = key.Bytes();
  for (size_t n = 0; n < bytes.size(); ++n) varied[n] = static_cast<uint8_t>(bytes[n] ^ pass);
  Rc4(std::span(varied).first(bytes.size())).Crypt(data);
}

}  // namespace

PaddedPassword PadPassword(std::span<const uint8_t> password) {
  PaddedPassword padded;
  const size_t used = std::min(password.size(), kPaddedPasswordSize);
  std::copy_n(password.begin(), used, padded.begin());
  std::copy_n(kStandardPasswordPadding.begin(), kPaddedPasswordSize - used,
              padded.begin() + static_cast<std::ptrdiff_t>(used));
  return padded;
}

StandardEncryption::StandardEncryption(EngineContext& ctx, const StandardEncryptionValues& values)
    : values_(values) {
  const int32_t revision = values.revision;
  if (revision < 2 || revision > 4) ThrowRuntimeError(ctx, kUnsupported);
  if (revision == 2) {
    key_length_ = 5;
  } else {
    const int32_t bits = values.length_bits;
    if (bits < 40 || bits > 128 || bits % 8 != 0) ThrowRuntimeError(ctx, kUnsupported);
    key_length_ = static_cast<size_t>(bits / 8);
  }
}

std::optional<PasswordMatch> StandardEncryption::Authenticate(
    EngineContext& ctx, std::span<const uint8_t> password) const {
  if (password.size() > kPaddedPasswordSize) return std::nullopt;
  if (auto match = TryOwnerPassword(ctx, password)) return match;
  if (auto match = TryUserPassword(password)) return match;
  if (values_.revision == 4 && !values_.encrypted_at_open) {
    // Nothing read at open needs the key, so no password can be wrong; the key is still set
    // for the crypt filters that act later (embedded files), and is right when the password
    // is.
    return PasswordMatch{ComputeFileKey(password), UserPermissions(), false};
  }
  return std::nullopt;
}

std::optional<PasswordMatch> StandardEncryption::TryOwnerPassword(
    EngineContext& ctx, std::span<const uint8_t> password) const {
  const CryptKey owner_key = ComputeOwnerKey(password);
  if (values_.owner.size() != kPaddedPasswordSize) ThrowRuntimeError(ctx, kMalformed);
  // "O" is the padded user password encrypted under the owner key: decrypting it recovers
  // the user password, which must then pass the user test.
  PaddedPassword user_password;
  std::copy(values_.owner.begin(), values_.owner.end(), user_password.begin());
  if (values_.revision == 2) {
    Rc4(owner_key.Bytes()).Crypt(user_password);
  } else {
    for (int pass = kCipherPasses - 1; pass >= 0; --pass) {
      CryptPass(owner_key, static_cast<uint8_t>(pass), user_password);
    }
  }
  auto match = TryUserPassword(user_password);
  if (match) {
    match->permissions = kAllPermissions;
    match->is_owner = true;
  }
  return match;
}

std::optional<PasswordMatch> StandardEncryption::TryUserPassword(
    std::span<const uint8_t> password) const {
  const CryptKey file_key = ComputeFileKey(password);
  if (!CheckUserPassword(file_key)) return std::nullopt;
  return PasswordMatch{file_key, UserPermissions(), false};
}

CryptKey StandardEncryption::ComputeOwnerKey(std::span<const uint8_t> password) const {
  Md5Digest digest = Md5::Compute(PadPassword(password));
  if (values_.revision >= 3) {
    for (int round = 0; round < kExtraHashRounds; ++round) digest = Md5::Compute(digest);
  }
  return CryptKey(std::span(digest).first(key_length_));
}

CryptKey StandardEncryption::ComputeFileKey(std::span<const uint8_t> password) const {
  Md5 md5;
  md5.Update(PadPassword(password));
  md5.Update(values_.owner);
  const auto p = static_cast<uint32_t>(values_.permissions);
  const uint8_t p_bytes[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                              static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 24)};
  md5.Update(p_bytes);
  md5.Update(values_.first_id);
  if (values_.revision == 4 && !values_.encrypt_metadata) {
    const uint8_t metadata_in_clear[4] = {0xff, 0xff, 0xff, 0xff};
    md5.Update(metadata_in_clear);
  }
  Md5Digest digest = md5.Final();
  if (values_.revision >= 3) {
    // Unlike the owner key, each round hashes only the key-sized head of the digest.
    for (int round = 0; round < kExtraHashRounds; ++round) {
      digest = Md5::Compute(std::span(digest).first(key_length_));
    }
  }
  return CryptKey(std::span(digest).first(key_length_));
}

bool StandardEncryption::CheckUserPassword(const CryptKey& file_key) const {
  const std::span<const uint8_t> user = values_.user;
  if (values_.revision == 2) {
    if (user.size() < kPaddedPasswordSize) return false;
    PaddedPassword expected = kStandardPasswordPadding;
    Rc4(file_key.Bytes()).Crypt(expected);
    return std::equal(expected.begin(), expected.end(), user.begin());
  }
  if (user.size() < Md5Digest().size()) return false;
  Md5 md5;
  md5.Update(kStandardPasswordPadding);
  md5.Update(values_.first_id);
  Md5Digest expected = md5.Final();
  for (int pass = 0; pass < kCipherPasses; ++pass) {
    CryptPass(file_key, static_cast<uint8_t>(pass), expected);
  }
  return std::equal(expected.begin(), expected.end(), user.begin());
}

int32_t StandardEncryption::UserPermissions() const {
  uint32_t word = (static_cast<uint32_t>(values_.permissions) & ~uint32_t{3}) | ~uint32_t{0xf3f};
  if (values_.revision == 2) word |= 0xf00;
  return static_cast<int32_t>(word);
}

}  // namespace scryva
