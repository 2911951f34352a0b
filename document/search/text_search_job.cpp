#include "document/search/text_search_job.h"

#include "document/search/search_task.h"
#include "runtime/engine_error.h"
#include "runtime/key_order.h"

namespace scryva {

TextPosition PageStartPosition(int32_t page) {
  TextPosition position;
  position.at.run = page;
  return position;
}

TextPosition PageEndPosition(int32_t page) {
  TextPosition position;
  position.at = {page, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, true};
  return position;
}

bool SameTextPosition(const TextPosition& a, const TextPosition& b) {
  return CompareSixPartKeys(a.at.Key(), b.at.Key()) == 0;
}

TextSearchJob::TextSearchJob(EngineContext& ctx, TextSearchSession& session,
                             PdfDocument& document, TextPageSource& pages,
                             const TextPosition& start, std::u16string_view text,
                             bool match_case, bool whole_word, bool backwards, uint32_t wildcard,
                             size_t stack_size)
    : ctx_(ctx),
      session_(session),
      arena_(ctx, kArenaBlockSize, kArenaLargeThreshold),
      page_(ctx, document, arena_, pages),
      pattern_(BuildSearchPattern(arena_, text, match_case, whole_word, wildcard)),
      start_(start),
      backwards_(backwards),
      stack_size_(stack_size),
      resume_(ctx, /*manual_reset=*/false) {
  // Nothing to find: the matcher needs at least one character to compare.
  if (pattern_.IsEmpty()) ThrowRuntimeError(ctx, kMalformed);
}

TextSearchJob::~TextSearchJob() { task_.Destroy(); }

void TextSearchJob::Release(Task::LeftObjectDestroy destroy) {
  task_.DestroyLeaving(ctx_, this, destroy);
}

void TextSearchJob::Start() {
  if (task_.IsUnfinished()) {
    resume_.Set();
    return;
  }
  end_error_.reset();
  resume_.Reset();
  task_ = MakeTask<SearchTask>(ctx_, *this, start_, backwards_, stack_size_);
  task_.Start();
}

void TextSearchJob::ShowMatch(const TextRange& match) {
  ++match_count_;
  session_.ShowSearchMatch(match);
  resume_.Wait();
}

}  // namespace scryva
