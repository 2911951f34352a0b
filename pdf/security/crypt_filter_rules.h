#pragma once
// Which key the strings and streams of an encrypted document's objects take.

#include <cstdint>
#include <string_view>

#include "pdf/objects/optional_object.h"
#include "runtime/counted_handle.h"

namespace scryva {

class PdfObject;

// Shared by every decryptor of one security handler (and kept alive by them, so that objects
// still in use read on after the handler is replaced). Revisions 2 and 3 encrypt every string
// and stream with the object key. Revision 4 names crypt filters: "StmF" for streams, "StrF"
// for strings, and a stream's own "Crypt" filter by its "Name"; a filter's key is the object
// key for the method "V2" and none for "Identity".
class CryptFilterRules final : public CountedObject {
 public:
  // Revisions 2 and 3.
  CryptFilterRules() = default;
  // Revision 4, over the Encrypt dictionary. Nothing is refused here: a "StmF" or "StrF"
  // that cannot be used raises its error when a stream or string needs it.
  explicit CryptFilterRules(const PdfObject& encrypt);

  bool HasCryptFilters() const { return static_cast<bool>(encrypt_); }
  // Whether stream data and strings are decrypted with the object key. Runtime code 2 or 5
  // as FilterUsesKey raised it for "StmF" or "StrF".
  bool StreamsUseKey(EngineContext& ctx) const { return streams_.Resolve(ctx); }
  bool StringsUseKey(EngineContext& ctx) const { return strings_.Resolve(ctx); }

  // Whether the crypt filter `name` decrypts with the object key: "Identity" does not; any
  // other name must have a dictionary in "CF" (runtime code 2 otherwise, or when "CF" is not
  // a dictionary) whose "CFM" is "V2" (runtime code 5 otherwise, absent and "None"
  // included). Revisions 2 and 3 have no crypt filters: runtime code 1.
  bool FilterUsesKey(EngineContext& ctx, std::string_view name) const;

  // Revision 4 with "EncryptMetadata" false: metadata streams are stored as they are, unless
  // their own filter list names a crypt filter.
  bool MetadataInClear() const { return metadata_in_clear_; }

 private:
  // A use settled when the rules are made: the key or not, or the error to raise.
  struct Use {
    bool key = true;
    int32_t error = -1;  // a runtime code, or -1
    bool Resolve(EngineContext& ctx) const;
  };
  Use ResolveDefaultFilter(const PdfObject& encrypt, std::string_view entry) const;

  OptionalObject encrypt_;
  bool metadata_in_clear_ = false;
  Use streams_;
  Use strings_;
};

}  // namespace scryva
