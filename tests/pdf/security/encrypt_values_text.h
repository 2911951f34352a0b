#pragma once
// StandardEncryptionValues filled from an Encrypt dictionary and a trailer ID read as text.

#include <cstdint>
#include <vector>

#include "pdf/security/standard_encryption.h"
#include "tests/pdf/security/pdf_text_reader.h"

namespace scryva::testing {

// Owns the bytes that `values` views; not copyable, so that the views cannot dangle.
class EncryptValuesText {
 public:
  EncryptValuesText(const TextValue& encrypt, const TextValue* id) {
    using Kind = TextValue::Kind;
    auto integer = [&](const char* key, int64_t fallback) {
      const TextValue* value = encrypt.Find(key);
      return value && value->kind == Kind::kInteger ? value->integer : fallback;
    };
    auto bytes = [&](const char* key) {
      const TextValue* value = encrypt.Find(key);
      return value && value->kind == Kind::kString ? value->bytes : std::vector<uint8_t>{};
    };
    owner_ = bytes("O");
    user_ = bytes("U");
    if (id && id->kind == Kind::kArray && !id->elements.empty() &&
        id->elements[0].kind == Kind::kString) {
      id_ = id->elements[0].bytes;
    }
    values.revision = static_cast<int32_t>(integer("R", 0));
    values.length_bits = static_cast<int32_t>(integer("Length", 40));
    // Some writers give "P" as the unsigned reading of the word.
    values.permissions = static_cast<int32_t>(static_cast<uint32_t>(integer("P", 0)));
    const TextValue* metadata = encrypt.Find("EncryptMetadata");
    values.encrypt_metadata = !(metadata && metadata->kind == Kind::kBool && !metadata->integer);
    values.owner = owner_;
    values.user = user_;
    values.first_id = id_;
  }
  EncryptValuesText(const EncryptValuesText&) = delete;
  EncryptValuesText& operator=(const EncryptValuesText&) = delete;

  StandardEncryptionValues values;

 private:
  std::vector<uint8_t> owner_, user_, id_;
};

}  // namespace scryva::testing
