#pragma once
// The consumer of content streams.

#include <cstdint>

#include "pdf/io/block_provider.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/objects/token_consumer.h"
#include "runtime/accounted_memory.h"

namespace scryva {

// Scans a content stream with the content operators' trie, which the content interpreter
// supplies (its operator handlers next to the value handlers of token_handlers.h). It owns
// the decoded stream it reads. Stray ")", "{", "}", "]" and R are skipped; a token the trie
// does not know is skipped inside a compatibility section (BX ... EX) and runtime code 2
// outside one; the end of the data simply ends the scan. The interpreter may derive from it
// to reach its own state from its handlers.
class ContentTokenConsumer : public TokenConsumer {
 public:
  ContentTokenConsumer(EngineContext& ctx, KeywordTrieView trie);
  ~ContentTokenConsumer() override = default;

  bool OnUnknown(bool at_end) override;

  // Reads from the start of the provider's data, then skips `skip` bytes (reading through
  // them): the positions of a content stream count its decoded bytes.
  void ResetStream(ProviderHandle provider, uint64_t skip);
  // True when the stream has no more data (or none was set).
  bool AtEnd();
  // True also when no more than white space is left, as a short look ahead shows; consumes
  // nothing. A reader that stops after an operator can then finish with it and let its
  // input go, rather than hold it open for the line break that ends the data.
  bool OnlyWhitespaceLeft();
  // Scans from the stream's position onto `stack` until a handler ends the scan or the data
  // ends.
  void Scan(OperandStack& stack, int64_t base_position = 0, uint32_t caller_word = 0);
  InputStream* OwnedStream() const { return stream_.get(); }

  // The number of open BX sections (EX without BX may make it negative).
  int CompatibilityDepth() const { return compatibility_depth_; }
  void AdjustCompatibilityDepth(int delta) { compatibility_depth_ += delta; }

 private:
  AccountedPtr<DecodedStream> stream_;
  int compatibility_depth_ = 0;
};

}  // namespace scryva
