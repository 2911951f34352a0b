#pragma once
// The bridge between the reflow's reading order and the content's drawing order. A task of its
// own replays the page's recorded content into a forwarding capture, which hands the sink only
// what lies in the current leaf's range and, once the replay passes the leaf's end, suspends
// until the walk has moved to the next leaf. Leaves that follow each other in content order
// cost one replay in all; a leaf before the replay's position starts it anew.

#include <cstddef>
#include <cstdint>

#include "content/reflow/reflow_leaf_walk.h"
#include "document/reflow/reflow_scratch.h"
#include "document/reflow/text_capture_sink.h"
#include "document/text/text_page_context.h"

namespace scryva {

class DisplayList;

// The stack each extraction task asks for.
inline constexpr size_t kReflowTaskStackSize = 16'384;

// The analysis's block tree as the leaf walk sees it.
class BlockTreeView final : public ReflowTreeView {
 public:
  size_t ChildCount(const void* node) const override;
  const void* Child(const void* node, size_t index) const override;
  std::optional<ContentPosition> LeafStart(const void* leaf) const override;
};

class ReflowJobContext final : public ReflowJob {
 public:
  ReflowJobContext(TextPageContext& page, DisplayList& content, int32_t page_index,
                   TextCaptureSink& sink, size_t stack_size = kReflowTaskStackSize);
  ~ReflowJobContext() override;

  // Walks `tree` (the analysis's selected tree): every leaf's content reaches the sink.
  void Run(const BlockTreeNode& tree);

  TextPageContext& Page() const { return page_; }
  DisplayList& Content() const { return content_; }
  int32_t PageIndex() const { return page_index_; }
  TextCaptureSink& Sink() const { return sink_; }
  size_t StackSize() const { return stack_size_; }
  const BlockTreeNode* Leaf() const { return static_cast<const BlockTreeNode*>(current_leaf); }
  // The extraction tasks made so far.
  uint32_t TasksMade() const { return tasks_made_; }

  // The task's side of a leaf's end: the position is kept, the sink told, and the task waits
  // until the walk resumes it with the next leaf.
  void LeafEnd(const TextPosition& position);

  TaskHandle MakeExtractTask() override;

 private:

  TextPageContext& page_;
  DisplayList& content_;
  int32_t page_index_;
  TextCaptureSink& sink_;
  size_t stack_size_;
  uint32_t tasks_made_ = 0;
};

}  // namespace scryva
