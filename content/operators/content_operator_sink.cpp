#include "content/operators/content_operator_sink.h"

#include "content/operators/content_operator_trie.h"

namespace scryva {

ContentOperatorSink::ContentOperatorSink(EngineContext& ctx)
    : ContentTokenConsumer(ctx, ContentOperatorTrie()) {}

}  // namespace scryva
