#include "content/operators/content_operator_sink.h"

#include <optional>

#include "content/operators/content_operator_trie.h"
#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

ContentOperatorSink::ContentOperatorSink(EngineContext& ctx)
    : ContentTokenConsumer(ctx, ContentOperatorTrie()) {}

bool ContentOperatorSink::OnUnknown(bool at_end) {
  if (CompatibilityDepth() <= 0 && !at_end) {
    // Not an operator: skipped like one inside BX ... EX, but reported.
    Stream().SkipUntilClass(kCharacterClasses, kClassTokenEnd);
    Stack().Clear();
    OnOperatorDropped(kMalformedUnknown);
    return true;
  }
  // An operator skipped inside BX ... EX takes its operands along, as every known one does.
  const bool go_on = ContentTokenConsumer::OnUnknown(at_end);
  Stack().Clear();
  return go_on;
}

bool ContentOperatorSink::RunOperator(bool (*handler)(TokenConsumer&)) {
  failure_kind_ = kMalformedOperands;
  bool go_on = true;
  const std::optional<ErrorRecord> error = TryRun(Context(), [&] { go_on = handler(*this); });
  const bool clamped = Stack().TakeClampedNumber();
  if (!error) {
    if (clamped) OnNumbersClamped();
    return go_on;
  }
  if (!error->IsRuntime(kMalformed)) ThrowError(Context(), *error);
  Stack().Clear();
  OnOperatorDropped(failure_kind_);
  return true;
}

}  // namespace scryva
