#pragma once
// The task of a text search: one pass from the start position to the end of the document
// (backwards: to its beginning), the question whether to go on from the other end, the second
// pass up to the start, and the count. It waits after every match it shows until the job is
// started again.

#include <cstddef>

#include "document/text/text_position.h"
#include "runtime/task.h"

namespace scryva {

class TextSearchJob;

class SearchTask final : public Task {
 public:
  SearchTask(EngineContext& ctx, TextSearchJob& job, const TextPosition& start, bool backwards,
             size_t stack_size);

  // A failure other than a cancellation is reported to the session; either way the task
  // ends with it.
  void Run(EngineContext& ctx) override;

  static constexpr size_t kArenaBlockSize = 4096;
  static constexpr size_t kArenaLargeThreshold = 1024;

 private:
  void RunTextSearch();

  TextSearchJob& job_;
  TextPosition start_;
  bool backwards_;
};

}  // namespace scryva
