#pragma once
// The standard security handler: passwords and RC4 keys of revisions 2 to 4.

#include <cstdint>
#include <span>

#include "pdf/objects/pdf_object.h"
#include "pdf/security/crypt_filter_rules.h"
#include "pdf/security/crypt_key.h"
#include "pdf/security/security_handler.h"

namespace scryva {

class StandardSecurityHandler final : public SecurityHandler {
 public:
  // Reads the Encrypt dictionary and the trailer's "ID", then tests `password` (owner
  // first, then user). Runtime code 2 when "R", "O", "U" or "P" is missing or of the wrong
  // type, when "V", "Length" or "EncryptMetadata" has the wrong type, or when "O" is not 32
  // bytes long; code 5 for a revision other than 2, 3 and 4 or a key length that is not a
  // multiple of 8 in 40..128 bits. A wrong password builds a handler that is not
  // authenticated.
  StandardSecurityHandler(const PdfObject& encrypt, const PdfObject& trailer,
                          std::span<const uint8_t> password);

  bool IsAuthenticated() const override { return authenticated_; }
  int32_t Permissions() const override { return permissions_; }
  // A CryptFilterSet keyed for the object. Runtime code 1 while no password is accepted:
  // there is no key to give.
  const ObjectDecryptor* MakeObjectDecryptor(const PdfReference& reference,
                                             Arena& arena) const override;

  int32_t Revision() const { return revision_; }
  // n: the file key's size in bytes.
  size_t KeyLength() const { return key_length_; }
  const CryptKey& FileKey() const { return file_key_; }

 private:
  EngineContext& ctx_;
  int32_t revision_ = 0;
  size_t key_length_ = 0;
  bool authenticated_ = false;
  int32_t permissions_ = 0;
  PdfObject encrypt_;
  CryptKey file_key_;
  CountedHandle<CryptFilterRules> rules_;
};

// "P" as the 32-bit word it stands for: writers store it signed or, beyond 2^31, unsigned,
// so any integer is taken modulo 2^32. Runtime code 2 when it is missing or not an integer.
int32_t ReadPermissionWord(const PdfObject& encrypt);

// Whether a revision 4 document encrypts anything read at open: a crypt filter of "CF"
// whose "AuthEvent" is absent or "DocOpen", or a "StmF" or "StrF" other than "Identity".
bool EncryptsAtDocumentOpen(const PdfObject& encrypt);

}  // namespace scryva
