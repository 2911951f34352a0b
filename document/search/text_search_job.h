#pragma once
// A Find over a document: the pattern, where the search starts and in which direction, the
// task that searches, and the count of matches shown. Find Next starts it again: a task still
// waiting after a match goes on, a finished one is replaced by a new pass from the start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/search/search_pattern.h"
#include "document/search/text_search_session.h"
#include "document/text/text_page_context.h"
#include "document/text/text_position.h"
#include "runtime/arena.h"
#include "runtime/error_record.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"

namespace scryva {

class PdfDocument;

// The first character of page `page`, and the position after everything on it (the end of a
// backward search's range).
TextPosition PageStartPosition(int32_t page);
TextPosition PageEndPosition(int32_t page);
// Equal in every compared part (the character count aside).
bool SameTextPosition(const TextPosition& a, const TextPosition& b);

class TextSearchJob {
 public:
  // `start` is where the first pass begins: forwards the first match must start at or after
  // it, backwards end at or before it. The session, the document and the page source outlive
  // the job. Runtime code 2, after the job was built, when the string normalises to nothing
  // (empty, or only soft hyphens): there is nothing to search for.
  TextSearchJob(EngineContext& ctx, TextSearchSession& session, PdfDocument& document,
                TextPageSource& pages, const TextPosition& start, std::u16string_view text,
                bool match_case, bool whole_word, bool backwards, uint32_t wildcard = 0,
                size_t stack_size = kStackSize);
  TextSearchJob(const TextSearchJob&) = delete;
  TextSearchJob& operator=(const TextSearchJob&) = delete;
  // A task still running is cancelled first (it unwinds without a message). An owner that
  // stops a search while the session's calls may be showing one of its questions lets go
  // of it with Release instead.
  ~TextSearchJob();

  // Stops the search as its owner lets go of the job: the task is cancelled and `destroy`
  // deletes the job once the task no longer runs. That is at once, unless the task waits
  // for a question the main task is still showing (the stop came from inside that box): the
  // task then keeps the job until it has unwound, so that it never writes into a freed job.
  void Release(Task::LeftObjectDestroy destroy);

  // Starts the search task, or, when it waits after a match, lets it go on.
  void Start();
  // True while the task has not finished (Find Next then resumes it).
  bool IsTaskUnfinished() const { return task_.IsUnfinished(); }

  // Counts the match, shows it and waits until the job is started again. On the search task.
  void ShowMatch(const TextRange& match);

  EngineContext& Context() const { return ctx_; }
  TextSearchSession& Session() const { return session_; }
  TextPageContext& PageContext() { return page_; }
  const SearchPattern& Pattern() const { return pattern_; }
  const TextPosition& StartPosition() const { return start_; }
  bool Backwards() const { return backwards_; }
  int32_t MatchCount() const { return match_count_; }
  // The error that ended the task, when one did (a cancellation included).
  const std::optional<ErrorRecord>& EndError() const { return end_error_; }
  void SetEndError(const ErrorRecord& error) { end_error_ = error; }
  TaskEvent& ResumeEvent() { return resume_; }

  static constexpr size_t kStackSize = 16'384;
  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;

 private:
  EngineContext& ctx_;
  TextSearchSession& session_;
  Arena arena_;
  TextPageContext page_;
  SearchPattern pattern_;
  TextPosition start_;
  bool backwards_;
  size_t stack_size_;
  TaskEvent resume_;
  int32_t match_count_ = 0;
  std::optional<ErrorRecord> end_error_;
  // Last: destroyed first, so that the task is gone before what it uses.
  TaskHandle task_;
};

}  // namespace scryva
