#pragma once
// What the parser needs of an encrypted object's decryptor.

#include <optional>

#include "pdf/security/rc4.h"

namespace scryva {

// The per-object decryptor of an encrypted document, made when the object is read with its
// header. The parser asks it for each string it reads; the stream side (wrapping a stream's
// raw data) belongs to the security handler that implements this.
class ObjectDecryptor {
 public:
  virtual ~ObjectDecryptor() = default;
  // A fresh cipher state for one string of the object (every string is encrypted on its
  // own, from the start of the key stream); nothing when strings are not encrypted.
  virtual std::optional<Rc4> MakeStringCipher() const = 0;
};

}  // namespace scryva
