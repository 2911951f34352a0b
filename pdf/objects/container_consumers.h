#pragma once
// The consumers that read the contents of arrays and dictionaries.

#include <optional>

#include "pdf/objects/token_consumer.h"

namespace scryva {

// What the contents of a container end at.
enum class ContainerKind {
  kArray,                  // "]"
  kDictionary,             // ">>"; "]" is an error
  kInlineImageDictionary,  // the keyword ID
};

// Reads a container's contents with object syntax, whatever the outer scan reads: unknown
// tokens and stray delimiters are errors, R makes a reference, and the end of the data
// before the container's end is runtime code 2. Strings are decrypted as the outer scan's
// strings are, except in an inline image's dictionary, which is content and never
// encrypted.
class ContainerContentsConsumer final : public TokenConsumer {
 public:
  ContainerContentsConsumer(TokenConsumer& outer, ContainerKind kind);

  std::optional<Rc4> StringCipher() override;
  bool OnUnknown(bool at_end) override;
  bool OnStrayDelimiter() override;
  bool OnGreaterThan() override;
  bool OnImageData() override;
  bool OnCloseArray() override;
  bool OnReferenceKeyword() override;
  // Inside an indirect object's values, endobj and stream end the container's scan with
  // the container open; the containers around it close there as well.
  bool OnObjectKeyword(ObjectKeyword keyword) override;
  bool ClosesAtObjectKeywords() const override;

 private:
  TokenConsumer& outer_;
  ContainerKind kind_;
};

}  // namespace scryva
