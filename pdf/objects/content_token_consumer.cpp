#include "pdf/objects/content_token_consumer.h"

#include <utility>

#include "pdf/io/character_classes.h"
#include "runtime/engine_error.h"

namespace scryva {

ContentTokenConsumer::ContentTokenConsumer(EngineContext& ctx, KeywordTrieView trie)
    : TokenConsumer(ctx, trie, /*continue_flag=*/true, /*end_callback=*/false) {}

bool ContentTokenConsumer::OnUnknown(bool /*at_end*/) {
  if (compatibility_depth_ <= 0) ThrowRuntimeError(Context(), kMalformed);
  Stream().SkipUntilClass(kCharacterClasses, kClassTokenEnd);
  return true;
}

void ContentTokenConsumer::ResetStream(ProviderHandle provider, uint64_t skip) {
  AccountedPtr<DecodedStream> fresh = MakeAccounted<DecodedStream>(Context(), std::move(provider));
  fresh->Advance(skip);
  stream_ = std::move(fresh);
}

bool ContentTokenConsumer::AtEnd() { return stream_ == nullptr || stream_->AtEnd(); }

bool ContentTokenConsumer::OnlyWhitespaceLeft() {
  if (AtEnd()) return true;
  // A peek of this many bytes that comes back shorter holds all that is left.
  constexpr size_t kLookAhead = 32;
  const ByteSpan left = stream_->Peek(kLookAhead);
  if (left.size >= kLookAhead) return false;
  for (size_t i = 0; i < left.size; ++i) {
    if ((kCharacterClasses[left.data[i]] & kClassWhitespace) == 0) return false;
  }
  return true;
}

void ContentTokenConsumer::Scan(OperandStack& stack, int64_t base_position, uint32_t caller_word) {
  if (stream_ == nullptr) return;
  StartTokenScan(*this, *stream_, stack, base_position, caller_word);
}

}  // namespace scryva
