#pragma once
// The password and key algorithms of the standard security handler, revisions 2 to 4 with
// RC4, over plain bytes and integers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "pdf/security/crypt_key.h"

namespace scryva {

class EngineContext;

// Passwords are used as exactly 32 bytes: a shorter one is completed with the first bytes of
// this string, a longer one is cut.
inline constexpr size_t kPaddedPasswordSize = 32;
inline constexpr std::array<uint8_t, kPaddedPasswordSize> kStandardPasswordPadding = {
    0x28, 0xbf, 0x4e, 0x5e, 0x4e, 0x75, 0x8a, 0x41, 0x64, 0x00, 0x4e, 0x56, 0xff, 0xfa, 0x01, 0x08,
    0x2e, 0x2e, 0x00, 0xb6, 0xd0, 0x68, 0x3e, 0x80, 0x2f, 0x0c, 0xa9, 0xfe, 0x64, 0x53, 0x69, 0x7a,
};

using PaddedPassword = std::array<uint8_t, kPaddedPasswordSize>;
PaddedPassword PadPassword(std::span<const uint8_t> password);

// What the algorithms read from the Encrypt dictionary and the trailer. The spans are views:
// whoever fills the record keeps their bytes alive while a StandardEncryption made from it is
// used.
struct StandardEncryptionValues {
  int32_t revision = 0;               // "R"
  int32_t length_bits = 40;           // "Length"; read for revisions 3 and 4 only
  std::span<const uint8_t> owner;     // "O"
  std::span<const uint8_t> user;      // "U"
  int32_t permissions = 0;            // "P", as the 32-bit word it stands for
  std::span<const uint8_t> first_id;  // the first string of the trailer's "ID"; empty without
  bool encrypt_metadata = true;       // "EncryptMetadata" (revision 4)
  // Revision 4: false when no crypt filter acts at document open and "StrF" and "StmF" are
  // each absent or "Identity", so that nothing needs a key to be read.
  bool encrypted_at_open = true;
};

// An accepted password: the file key and the permission word it gives.
struct PasswordMatch {
  CryptKey file_key;
  int32_t permissions = 0;
  bool is_owner = false;  // the owner password matched: every permission (-4)
};

class StandardEncryption {
 public:
  static constexpr int32_t kAllPermissions = -4;

  // Throws runtime code 5 for a revision outside 2..4, or, for revisions 3 and 4, a key length
  // that is not a multiple of 8 in 40..128 bits. Revision 2 keys are always 40 bits.
  StandardEncryption(EngineContext& ctx, const StandardEncryptionValues& values);

  int32_t Revision() const { return values_.revision; }
  // n: the file key's size in bytes.
  size_t KeyLength() const { return key_length_; }

  // The whole password test: a password longer than 32 bytes is refused untested; otherwise
  // the owner password is tried first, then the user password. When both fail, a revision 4
  // document that encrypts nothing read at open (`encrypted_at_open` false) still accepts the
  // password, with the file key it gives and the user's permission word. Throws runtime code 2
  // when "O" is not 32 bytes long. Answers nothing for a wrong password.
  std::optional<PasswordMatch> Authenticate(EngineContext& ctx,
                                            std::span<const uint8_t> password) const;

  // The steps of Authenticate, for the handler and for tests.
  std::optional<PasswordMatch> TryOwnerPassword(EngineContext& ctx,
                                                std::span<const uint8_t> password) const;
  std::optional<PasswordMatch> TryUserPassword(std::span<const uint8_t> password) const;
  // The RC4 key that encrypts the user password into "O".
  CryptKey ComputeOwnerKey(std::span<const uint8_t> password) const;
  CryptKey ComputeFileKey(std::span<const uint8_t> password) const;
  // Whether `file_key` reproduces "U": 32 bytes compared for revision 2, the first 16 for
  // revisions 3 and 4. A "U" shorter than that matches no key.
  bool CheckUserPassword(const CryptKey& file_key) const;
  // "P" with the bits that this reader grants whatever "P" says: bits 6, 7 and 12 to 31, and
  // for revision 2 also bits 8 to 11; bits 0 and 1 cleared.
  int32_t UserPermissions() const;

 private:
  StandardEncryptionValues values_;
  size_t key_length_ = 0;
};

}  // namespace scryva
