#pragma once
// The consumer of object syntax: object bodies, trailers, object streams.

#include <optional>

#include "pdf/objects/token_consumer.h"

namespace scryva {

class ObjectDecryptor;

// Reads object syntax strictly: unknown tokens, stray ")", "{", "}" and ID are runtime
// code 2, R makes a reference, and strings are decrypted with the object's decryptor.
// With the one-value flag the scan ends after the first complete value; with the
// end-callback flag the end of the data is runtime code 2 (the data ended inside an
// object).
class ObjectTokenConsumer final : public TokenConsumer {
 public:
  ObjectTokenConsumer(EngineContext& ctx, bool one_value, bool end_callback,
                      const ObjectDecryptor* decryptor);

  std::optional<Rc4> StringCipher() override;
  bool OnUnknown(bool at_end) override;
  bool OnStrayDelimiter() override;
  bool OnImageData() override;
  bool OnReferenceKeyword() override;
  bool ClosesAtObjectKeywords() const override { return true; }

 private:
  const ObjectDecryptor* decryptor_;
};

}  // namespace scryva
