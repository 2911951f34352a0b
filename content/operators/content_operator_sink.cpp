#include "content/operators/content_operator_sink.h"

#include "content/operators/content_operator_trie.h"

namespace scryva {

ContentOperatorSink::ContentOperatorSink(EngineContext& ctx)
    : ContentTokenConsumer(ctx, ContentOperatorTrie()) {}

bool ContentOperatorSink::OnUnknown(bool at_end) {
  // An operator skipped inside BX ... EX takes its operands along, as every known one does.
  const bool go_on = ContentTokenConsumer::OnUnknown(at_end);
  Stack().Clear();
  return go_on;
}

}  // namespace scryva
