#include "pdf/security/standard_security_handler.h"

#include "pdf/objects/object_cursors.h"
#include "pdf/objects/pdf_value.h"
#include "pdf/security/crypt_filter_set.h"
#include "pdf/security/standard_encryption.h"
#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

std::span<const uint8_t> StringSpan(const PdfObject& string) {
  const std::string_view bytes = string.StringBytes();
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// "AuthEvent" absent or "DocOpen": the filter is needed to read the document at all.
bool ActsAtDocumentOpen(const PdfObject& filter) {
  const PdfObject event = filter.Get("AuthEvent");
  return event.IsNull() || (event.Type() == kValueName && event.NameText() == "DocOpen");
}

bool NamesKeyedFilter(const PdfObject& encrypt, std::string_view entry) {
  const PdfObject name = encrypt.Get(entry);
  return name.Type() == kValueName && name.NameText() != "Identity";
}

}  // namespace

int32_t ReadPermissionWord(const PdfObject& encrypt) {
  const PdfValue& value = encrypt.GetRequired("P").Value();
  int64_t word = 0;
  if (value.type == kValueInteger) {
    word = value.payload.integer;
  } else if (value.type == kValueOverflowInteger) {
    word = OverflowExactValue(value);
  } else {
    ThrowRuntimeError(encrypt.Context(), kMalformed);
  }
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(word)));
}

bool EncryptsAtDocumentOpen(const PdfObject& encrypt) {
  if (NamesKeyedFilter(encrypt, "StmF") || NamesKeyedFilter(encrypt, "StrF")) return true;
  const PdfObject filters = encrypt.Get("CF");
  if (filters.Type() != kValueDictionary) return false;
  for (DictCursor cursor(filters); !cursor.AtEnd(); ++cursor) {
    const PdfObject filter = ResolveReference(cursor.GetEntry().value);
    if (filter.Type() == kValueDictionary && ActsAtDocumentOpen(filter)) return true;
  }
  return false;
}

StandardSecurityHandler::StandardSecurityHandler(const PdfObject& encrypt,
                                                 const PdfObject& trailer,
                                                 std::span<const uint8_t> password)
    : ctx_(encrypt.Context()), encrypt_(encrypt.AsDictionary()) {
  // The entries are checked before the revision, so that a damaged dictionary is told
  // apart from one this handler does not support.
  revision_ = encrypt_.GetInt("R");
  const PdfObject owner = encrypt_.GetString("O");
  const PdfObject user = encrypt_.GetString("U");
  const int32_t stated_permissions = ReadPermissionWord(encrypt_);
  encrypt_.GetIntOr("V", 0);
  const int32_t length_bits = encrypt_.GetIntOr("Length", 40);
  const bool encrypt_metadata = encrypt_.GetBoolOr("EncryptMetadata", true);

  // The first string of "ID", when there is one; an ID of another form counts as absent.
  std::span<const uint8_t> first_id;
  const PdfObject id = trailer.Get("ID");
  PdfObject first_id_string(ctx_);
  if (id.Type() == kValueArray && id.Count() > 0) {
    first_id_string = id.At(0);
    if (first_id_string.Type() == kValueString) first_id = StringSpan(first_id_string);
  }

  StandardEncryptionValues values;
  values.revision = revision_;
  values.length_bits = length_bits;
  values.owner = StringSpan(owner);
  values.user = StringSpan(user);
  values.permissions = stated_permissions;
  values.first_id = first_id;
  values.encrypt_metadata = encrypt_metadata;
  values.encrypted_at_open = revision_ != 4 || EncryptsAtDocumentOpen(encrypt_);
  // Code 5 for an unsupported revision or key length.
  const StandardEncryption encryption(ctx_, values);
  key_length_ = encryption.KeyLength();
  rules_ = revision_ == 4 ? MakeCounted<CryptFilterRules>(ctx_, encrypt_)
                          : MakeCounted<CryptFilterRules>(ctx_);

  const std::optional<PasswordMatch> match = encryption.Authenticate(ctx_, password);
  if (match) {
    authenticated_ = true;
    file_key_ = match->file_key;
    permissions_ = match->permissions;
  }
}

const ObjectDecryptor* StandardSecurityHandler::MakeObjectDecryptor(const PdfReference& reference,
                                                                    Arena& arena) const {
  if (!authenticated_) ThrowRuntimeError(ctx_, kOutOfRange);
  return arena.New<CryptFilterSet>(
      ctx_,
      ComputeObjectKey(file_key_, static_cast<uint32_t>(reference.number),
                       static_cast<uint32_t>(reference.generation)),
      rules_);
}

}  // namespace scryva
