#include "pdf/objects/object_token_consumer.h"

#include "pdf/objects/object_decryptor.h"
#include "pdf/objects/object_syntax_trie.h"
#include "pdf/objects/token_handlers.h"

namespace scryva {

ObjectTokenConsumer::ObjectTokenConsumer(EngineContext& ctx, bool one_value, bool end_callback,
                                         const ObjectDecryptor* decryptor)
    : TokenConsumer(ctx, ObjectSyntaxTrie(), !one_value, end_callback), decryptor_(decryptor) {}

std::optional<Rc4> ObjectTokenConsumer::StringCipher() {
  if (decryptor_ == nullptr) return std::nullopt;
  return decryptor_->MakeStringCipher();
}

bool ObjectTokenConsumer::OnUnknown(bool /*at_end*/) { return RejectToken(*this); }

bool ObjectTokenConsumer::OnStrayDelimiter() { return RejectToken(*this); }

bool ObjectTokenConsumer::OnImageData() { return RejectToken(*this); }

bool ObjectTokenConsumer::OnReferenceKeyword() { return PushReferenceFromOperands(*this); }

}  // namespace scryva
