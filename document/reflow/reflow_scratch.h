#pragma once
// The analysis of one page for the reflow view: its blocks in reading order, each a node whose
// leaves are the block's text pieces and then its figures, every leaf with the content range it
// covers and the links it touches, and the direction in which most of the page's text reads.
// A page the analysis cannot break up is one whole-page leaf. Everything of the trees lives in
// the analysis's own arena, so dropping the analysis is one arena destruction.

#include <cstdint>
#include <optional>
#include <span>

#include "document/text/text_position.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class EngineContext;

// A link annotation met by a leaf's text or figures: the operator that met it and the link's
// position in the page's Annots.
struct LinkPair {
  uint32_t operator_index = 0;
  int32_t link_index = 0;

  friend bool operator==(const LinkPair&, const LinkPair&) = default;
};

// What a leaf covers: the links it touches and its content range, both ends included.
struct CaptureRecord {
  std::span<const LinkPair> links;
  TextRange range;
};

inline constexpr int32_t kLevelWholePage = 0;
inline constexpr int32_t kLevelBlock = 1;
inline constexpr int32_t kLevelLeaf = 2;

inline constexpr uint32_t kKindBlock = 1;
inline constexpr uint32_t kKindTextPiece = 2;
// A figure, a piece of text without Unicode, or the whole page: laid out as a picture.
inline constexpr uint32_t kKindFigure = 6;

// The tallest ascent and descent of a text piece's lines; the layout checks the third word.
struct LeafLineExtents {
  Fixed ascent = 0;
  Fixed descent = 0;
  int32_t words[4] = {2, 0, 4, 0};
};

struct BlockKindRecord {
  int32_t level = kLevelLeaf;
  uint32_t kind = kKindFigure;
  // False when the block's first line started with blank codes (and for the whole page).
  bool upright = true;
  // 1, but 0 for the figure leaves that follow a block's text.
  uint32_t word = 1;
  // The unit direction the text reads in.
  Fixed dx = kFixedOne;
  Fixed dy = 0;
  // A block node's rectangle, empty until the layout fills it.
  std::optional<FixedRect> block_rect;
  // A text piece's line extents.
  std::optional<LeafLineExtents> extents;
  // A figure's or the whole page's rectangle, in the capture's device space.
  std::optional<FixedRect> rect;
};

struct BlockTreeNode {
  explicit BlockTreeNode(Arena& arena) : children(arena) {}

  bool IsLeaf() const { return children.IsEmpty(); }

  // The block nodes of a root, the leaves of a block; empty for a leaf.
  ArenaVector<BlockTreeNode*> children;
  // Leaves only.
  CaptureRecord record;
  BlockKindRecord kind;
};

// Why a page is one whole-page leaf.
enum class WholePageCause : uint8_t {
  kNone,
  // Neither text nor pictures.
  kNothingFound,
  kTooManyBlocks,
  kTooManyShows,
};

class ReflowScratch final : public CountedObject {
 public:
  ReflowScratch(EngineContext& ctx, int32_t page_index);

  Arena& NodeArena() { return arena_; }
  int32_t PageIndex() const { return page_index_; }

  // The blocks the capture found, in the order they were opened.
  BlockTreeNode* found_blocks = nullptr;
  // One leaf for the whole page; built when the capture found no block or stopped early.
  BlockTreeNode* whole_page = nullptr;
  // Set when the whole-page tree is the one to lay out.
  bool whole_page_flag = false;
  WholePageCause whole_page_cause = WholePageCause::kNone;
  // 0, 90, 180 or 270: where most of the page's text reads (0 along +x).
  std::optional<int32_t> orientation;

  // The tree to lay out: the whole page when the flag is set.
  const BlockTreeNode* SelectedTree() const {
    return whole_page_flag ? whole_page : found_blocks;
  }
  // Heap bytes the trees hold.
  size_t TotalBytes() const { return arena_.TotalBytes(); }

 private:
  Arena arena_;
  int32_t page_index_;
};

using ReflowScratchHandle = CountedHandle<ReflowScratch>;

// A new empty node appended to `parent`'s children, in the scratch's arena.
BlockTreeNode* AppendBlockTreeNode(ReflowScratch& scratch, BlockTreeNode& parent);
// A copy of the links in the scratch's arena, with the range.
CaptureRecord CloneCaptureRecord(ReflowScratch& scratch, std::span<const LinkPair> links,
                                 const TextRange& range);
// A new whole-page tree of one leaf covering `range` and `rect`; sets the whole-page flag.
void MakeWholePageTree(ReflowScratch& scratch, std::span<const LinkPair> links,
                       const TextRange& range, const FixedRect& rect);

}  // namespace scryva
