#pragma once
// Groups the lines of a page into blocks and turns each block into leaves of the analysis:
// its text pieces, then the figures that stood alone on their lines. A line joins the current
// block only when it continues the block's column, direction, fonts and line spacing; a
// refused line closes the block and opens the next one.

#include <cstdint>
#include <span>

#include "document/reflow/link_pair_set.h"
#include "document/reflow/reflow_block_state.h"
#include "document/reflow/reflow_scratch.h"
#include "document/text/capture_line_state.h"
#include "runtime/heap_vector.h"

namespace scryva {

inline constexpr int32_t kLineTaken = 1;
// Refusals: the line overlaps the block along (2) or lies beside it (4).
inline constexpr int32_t kLineRefusedAlong = 2;
inline constexpr int32_t kLineRefusedApart = 4;

class ReflowBlockBuilder {
 public:
  // `images` and `links` are the page's image boxes and link rectangles; they must outlive
  // the builder.
  ReflowBlockBuilder(EngineContext& ctx, ReflowScratch& scratch, int32_t page_index,
                     std::span<const FixedRect> images, std::span<const FixedRect> links);

  // Offers the line to the current block (opening it when empty). With `at_end` a taken line
  // also ends the block's current piece.
  int32_t AddLine(CaptureLineState& line, bool at_end);
  // Emits the block's last text piece and its figures, and empties the block.
  void CloseBlock();
  // Emits the lines taken since the last piece as one text leaf.
  void EmitTextPiece();
  // The whole page as one leaf from `first_operator` to the end of the page.
  void MakeWholePageBlock(const FixedRect& crop, uint32_t first_operator);
  // Drops the pending figures, the pending link pairs and the block.
  void DropBlock();

  // Adds {operator, i} for every link rectangle i that `box` overlaps.
  void AddLinkPairs(LinkPairSet& pairs, const DirectionBox& box, uint32_t operator_index);

  // 0, 90, 180 or 270 from the mean direction of the lines taken.
  int32_t TextOrientation() const;

  LinkPairSet& PendingLinks() { return pending_links_; }
  LinkPairSet& BlockLinks() { return block_links_; }
  const ReflowBlockState& Block() const { return block_; }
  uint32_t BlockCount() const { return block_count_; }

 private:
  int32_t AlongOutcome(const CaptureLineState& line) const;
  // Answers kLineTaken when the line was taken as a figure that stands alone.
  int32_t OpenBlock(CaptureLineState& line, bool at_end);
  int32_t TakeFigureLine(CaptureLineState& line);
  void TakeLine(CaptureLineState& line, const DirectionBox& joined, int64_t step, Fixed leading);
  void AddLineStats(const CaptureLineState& line, bool first);
  void AddPageDirection(const CaptureLineState& line);
  bool ImageBesideLine(const DirectionBox& line_box) const;
  bool ImageNearLastLine(int64_t char_width) const;
  DirectionBox ImageBoxIn(const FixedRect& image, const DirectionBox& frame) const;
  // The link rectangles as boxes in the direction (dx, dy), made again only when it changes.
  const HeapVector<DirectionBox>& LinkBoxes(Fixed dx, Fixed dy);
  void AppendLeaf(std::span<const LinkPair> links, const TextRange& range,
                  const BlockKindRecord& kind);

  EngineContext& ctx_;
  ReflowScratch& scratch_;
  int32_t page_index_;
  std::span<const FixedRect> images_;
  std::span<const FixedRect> links_;
  ReflowBlockState block_;
  LinkPairSet block_links_;
  LinkPairSet pending_links_;
  HeapVector<FigureRecord> figures_;
  // The block nodes opened so far; the last is the current block.
  HeapVector<BlockTreeNode*> blocks_;
  uint32_t block_count_ = 0;
  RunningStats page_dir_x_;
  RunningStats page_dir_y_;
  HeapVector<DirectionBox> link_boxes_;
  Fixed link_dx_ = 0;
  Fixed link_dy_ = 0;
};

}  // namespace scryva
