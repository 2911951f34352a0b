#include "document/reflow/reflow_block_builder.h"

#include <algorithm>
#include <cstdlib>

#include "document/reflow/reflow_geometry.h"
#include "runtime/fixed_point.h"

namespace scryva {

namespace {

// 0.7: a second line further below the first than 1.7 font sizes starts a new block.
constexpr Fixed kLeadingLimit = 45875;
// -0.01: a line whose step falls short of its font size by less than this is set solid (its
// step equals the size up to the rounding of the positions), not laid over the block.
constexpr Fixed kSolidLeading = -655;
// 0.25: how far a line's step and leading may stray from the block's.
constexpr Fixed kSpacingTolerance = kFixedOne / 4;
// A line longer than the block by more than a fifth of it spans columns.
constexpr int64_t kSpanDivisor = 5;
// How near a picture must lie to a paragraph's last line to keep the paragraph in the block,
// in average character widths before and after it.
constexpr int64_t kImageBefore = 6;
constexpr int64_t kImageAfter = 12;

TextPosition PagePosition(int32_t page_index, uint32_t operator_index) {
  TextPosition p;
  p.at.run = page_index;
  p.at.operator_count = operator_index;
  return p;
}

}  // namespace

ReflowBlockBuilder::ReflowBlockBuilder(EngineContext& ctx, ReflowScratch& scratch,
                                       int32_t page_index, std::span<const FixedRect> images,
                                       std::span<const FixedRect> links)
    : ctx_(ctx),
      scratch_(scratch),
      page_index_(page_index),
      images_(images),
      links_(links),
      block_links_(ctx),
      pending_links_(ctx),
      figures_(ctx),
      blocks_(ctx),
      link_boxes_(ctx) {}

int32_t ReflowBlockBuilder::AlongOutcome(const CaptureLineState& line) const {
  const DirectionBox& l = line.line_box;
  const DirectionBox& f = block_.frame;
  return l.along_high >= f.along_low && f.along_high >= l.along_low ? kLineRefusedAlong
                                                                     : kLineRefusedApart;
}

int32_t ReflowBlockBuilder::AddLine(CaptureLineState& line, bool at_end) {
  if (block_.empty) return OpenBlock(line, at_end);
  if (line.no_unicode_line || line.blank_start) return AlongOutcome(line);
  if (line.figure_start) {
    if (line.no_unicode_run && TextPositionEqual(line.start_position, line.last_position)) {
      return TakeFigureLine(line);
    }
    if (!line.no_unicode_run && block_.mixed_figure) return AlongOutcome(line);
  }
  const int32_t first = CompareWithFirstLine(block_.first_line, line);
  if (first == kFirstLineApart) return AlongOutcome(line);
  if (first != kFirstLineFits) return first;
  const DirectionBox joined = DirectionBox::JoinBackward(line.line_box, block_.frame);
  if (joined.IsEmpty()) return AlongOutcome(line);
  // A line that spans the block's column belongs to it only below a picture of its width.
  bool image_beside = false;
  const int64_t frame_length = block_.frame.AlongExtent();
  if (line.line_box.AlongExtent() - frame_length > frame_length / kSpanDivisor) {
    image_beside = ImageBesideLine(line.line_box);
    if (!image_beside) return kLineRefusedAlong;
  }
  const int64_t step = int64_t{block_.frame.across_low} - joined.across_low;
  Fixed leading = kFixedOne;
  const Fixed largest = line.fonts.sizes.maximum;
  if (line.fonts.sizes.count > 0 && largest > 0) {
    leading = SaturateToFixed(((step - largest) << 16) / largest);
  }
  if (leading < kSolidLeading) return kLineRefusedAlong;
  if (block_.along_all.count == 1) {
    if (leading > kLeadingLimit) return kLineRefusedAlong;
  } else if (!RunningStats::Accepts(block_.gaps, SaturateToFixed(step), kSpacingTolerance,
                                    kSpacingTolerance) &&
             !RunningStats::Accepts(block_.leadings, leading, kSpacingTolerance,
                                    kSpacingTolerance)) {
    return kLineRefusedAlong;
  }
  if (!LineFontStats::Compatible(block_.fonts, line.fonts)) return kLineRefusedAlong;
  if (!image_beside && ParagraphStartTest(block_, line) &&
      !ImageNearLastLine(std::llabs(int64_t{AverageCharWidth(line)}))) {
    return kLineRefusedAlong;
  }
  TakeLine(line, joined, step, leading);
  if (at_end) EmitTextPiece();
  return kLineTaken;
}

int32_t ReflowBlockBuilder::OpenBlock(CaptureLineState& line, bool at_end) {
  if (line.line_start) return kLineTaken;
  block_.empty = false;
  block_.piece_start_pending = false;
  block_.range = {line.start_position, line.last_position};
  block_.no_unicode = line.no_unicode_run;
  if (line.no_unicode_run) {
    block_.ascent = SaturateToFixed(line.full_box.AcrossExtent());
    block_.descent = 0;
  } else {
    const LineAscentDescent extents = LineExtents(line);
    block_.ascent = extents.ascent;
    block_.descent = extents.descent;
  }
  block_.fonts = line.fonts;
  block_.first_line = line;
  block_.last_char = line.last_char;
  block_.indent_score = 0;
  block_.last_line_box = line.line_box;
  block_.rect = line.rect;
  block_.mixed_figure = line.figure_start && !line.no_unicode_run;
  block_links_.InsertAll(pending_links_);
  pending_links_.Clear();
  AddLineStats(line, true);
  block_.frame = line.line_box;
  BlockTreeNode* root = scratch_.whole_page_flag ? scratch_.whole_page : scratch_.found_blocks;
  BlockTreeNode* node = AppendBlockTreeNode(scratch_, *root);
  node->kind.level = kLevelBlock;
  node->kind.kind = kKindBlock;
  node->kind.upright = !block_.first_line.blank_start;
  node->kind.block_rect = FixedRect{};
  blocks_.PushBack(node);
  ++block_count_;
  AddPageDirection(line);
  if (at_end) EmitTextPiece();
  return kLineTaken;
}

int32_t ReflowBlockBuilder::TakeFigureLine(CaptureLineState& line) {
  FigureRecord& figure = figures_.EmplaceBack(ctx_);
  figure.range = {line.start_position, line.last_position};
  figure.rect = line.rect;
  // The links are the figure's own operator's: the layout finds them by it.
  AddLinkPairs(figure.links, line.line_box, line.start_position.OperatorIndex());
  line.Reset();
  pending_links_.Clear();
  return kLineTaken;
}

void ReflowBlockBuilder::TakeLine(CaptureLineState& line, const DirectionBox& joined,
                                  int64_t step, Fixed leading) {
  if (block_.piece_start_pending) {
    block_.range.start = line.start_position;
    block_.piece_start_pending = false;
  }
  block_.range.end = line.last_position;
  block_.no_unicode = false;
  const LineAscentDescent extents = LineExtents(line);
  block_.ascent = std::max(block_.ascent, extents.ascent);
  block_.descent = std::max(block_.descent, extents.descent);
  block_.indent_score = IndentationScore(block_, line);
  block_.last_line_box = line.line_box;
  block_.mixed_figure = line.figure_start && !line.no_unicode_run;
  LineFontStats::Merge(block_.fonts, line.fonts);
  AddLineStats(line, false);
  block_.frame = joined;
  block_.rect = UnionBox(block_.rect, line.rect);
  RunningStats::Merge(block_.gaps, RunningStats::Sample(SaturateToFixed(step), 1));
  RunningStats::Merge(block_.leadings, RunningStats::Sample(leading, 1));
  block_.last_char = line.last_char;
  block_links_.InsertAll(pending_links_);
  pending_links_.Clear();
  AddPageDirection(line);
}

void ReflowBlockBuilder::AddLineStats(const CaptureLineState& line, bool first) {
  AddBoxExtentsToStats(block_.along_all, block_.across_all, line.line_box);
  if (!first) AddBoxExtentsToStats(block_.along_rest, block_.across_rest, line.line_box);
  const DirectionSample sample = LineDirectionSample(line);
  if (sample.weight == 0) return;
  RunningStats::Merge(block_.dir_x, RunningStats::Sample(sample.dx, sample.weight));
  RunningStats::Merge(block_.dir_y, RunningStats::Sample(sample.dy, sample.weight));
}

void ReflowBlockBuilder::AddPageDirection(const CaptureLineState& line) {
  const DirectionSample sample = LineDirectionSample(line);
  if (sample.weight == 0) return;
  RunningStats::Merge(page_dir_x_, RunningStats::Sample(sample.dx, sample.weight));
  RunningStats::Merge(page_dir_y_, RunningStats::Sample(sample.dy, sample.weight));
}

DirectionBox ReflowBlockBuilder::ImageBoxIn(const FixedRect& image,
                                            const DirectionBox& frame) const {
  const DirectionBox box = RectAsFreeBox(image);
  return DirectionBox::Turn(box, DirectionBox::TurnBetween(box, frame));
}

bool ReflowBlockBuilder::ImageBesideLine(const DirectionBox& line_box) const {
  for (const FixedRect& image : images_) {
    const DirectionBox t = ImageBoxIn(image, line_box);
    if (t.IsEmpty()) continue;
    if (line_box.along_low <= t.along_low && t.along_high <= line_box.along_high &&
        int64_t{t.across_low} - line_box.across_high < line_box.AcrossExtent()) {
      return true;
    }
  }
  return false;
}

bool ReflowBlockBuilder::ImageNearLastLine(int64_t char_width) const {
  const DirectionBox& last = block_.last_line_box;
  const int64_t a = last.along_low;
  const int64_t c = last.along_high;
  const int64_t e = last.across_low;
  const int64_t f = last.across_high;
  const int64_t h = f - e;
  for (const FixedRect& image : images_) {
    const DirectionBox t = ImageBoxIn(image, last);
    if (t.IsEmpty()) continue;
    if (e > t.across_high + 2 * h || t.across_low - 2 * h > f) continue;
    const int64_t before = a - t.along_high;
    const int64_t after = t.along_low - c;
    if ((before > 0 && before < kImageBefore * char_width) ||
        (after > 0 && after < kImageAfter * char_width) || (before < 0 && after < 0)) {
      return true;
    }
  }
  return false;
}

void ReflowBlockBuilder::AppendLeaf(std::span<const LinkPair> links, const TextRange& range,
                                    const BlockKindRecord& kind) {
  BlockTreeNode* leaf = AppendBlockTreeNode(scratch_, *blocks_.Back());
  leaf->record = CloneCaptureRecord(scratch_, links, range);
  leaf->kind = kind;
}

void ReflowBlockBuilder::EmitTextPiece() {
  if (block_.piece_start_pending) return;
  BlockKindRecord kind;
  kind.level = kLevelLeaf;
  if (block_.no_unicode) {
    kind.kind = kKindFigure;
    kind.rect = block_.rect;
  } else {
    kind.kind = kKindTextPiece;
    kind.upright = !block_.first_line.blank_start;
    const Fixed mx = block_.dir_x.mean;
    const Fixed my = block_.dir_y.mean;
    // Opposite lines in equal weight cancel out: no mean direction, the default stands.
    if (block_.dir_x.count > 0 && block_.dir_y.count > 0 && (mx != 0 || my != 0)) {
      const Fixed length = FixedSqrt(FixedMul(mx, mx) + FixedMul(my, my));
      kind.dx = FixedDiv(mx, length);
      kind.dy = FixedDiv(my, length);
    }
    kind.extents = LeafLineExtents{block_.ascent, block_.descent};
  }
  AppendLeaf(block_links_.Pairs(), block_.range, kind);
  block_.range.start = block_.range.end;
  block_.piece_start_pending = true;
}

void ReflowBlockBuilder::CloseBlock() {
  if (block_.empty) return;
  EmitTextPiece();
  for (const FigureRecord& figure : figures_) {
    BlockKindRecord kind;
    kind.word = 0;
    kind.rect = figure.rect;
    AppendLeaf(figure.links.Pairs(), figure.range, kind);
  }
  figures_.Clear();
  block_ = ReflowBlockState{};
  block_links_.Clear();
}

void ReflowBlockBuilder::DropBlock() {
  figures_.Clear();
  pending_links_.Clear();
  block_ = ReflowBlockState{};
  block_links_.Clear();
}

void ReflowBlockBuilder::MakeWholePageBlock(const FixedRect& crop, uint32_t first_operator) {
  block_.range = {PagePosition(page_index_, first_operator),
                  PagePosition(page_index_, 0xFFFFFFFF)};
  block_.no_unicode = true;
  block_.rect = crop;
  block_.ascent = SaturateToFixed(int64_t{crop.y1} - crop.y0);
  block_.descent = 0;
  block_.empty = false;
  block_.frame = DirectionBox{0, kFixedOne, 0, crop.x0, crop.x1, crop.y0, crop.y1};
  page_dir_x_ = RunningStats::Sample(kFixedOne, 1);
  page_dir_y_ = RunningStats::Sample(0, 1);
  MakeWholePageTree(scratch_, block_links_.Pairs(), block_.range, crop);
  block_.piece_start_pending = true;
  block_count_ = 1;
}

const HeapVector<DirectionBox>& ReflowBlockBuilder::LinkBoxes(Fixed dx, Fixed dy) {
  if (link_boxes_.Size() != links_.size() || dx != link_dx_ || dy != link_dy_) {
    link_boxes_.Clear();
    link_boxes_.Reserve(links_.size());
    for (const FixedRect& link : links_) link_boxes_.PushBack(RectangleBox(link, dx, dy));
    link_dx_ = dx;
    link_dy_ = dy;
  }
  return link_boxes_;
}

void ReflowBlockBuilder::AddLinkPairs(LinkPairSet& pairs, const DirectionBox& box,
                                      uint32_t operator_index) {
  if (links_.empty() || box.IsEmpty()) return;
  const bool framed = !block_.frame.IsEmpty();
  const HeapVector<DirectionBox>& boxes =
      LinkBoxes(framed ? block_.frame.dx : kFixedOne, framed ? block_.frame.dy : 0);
  for (size_t i = 0; i < boxes.Size(); ++i) {
    if (DirectionBoxesOverlap(boxes[i], box)) {
      pairs.InsertUnique({operator_index, static_cast<int32_t>(i)});
    }
  }
}

int32_t ReflowBlockBuilder::TextOrientation() const {
  const Fixed x = page_dir_x_.mean;
  const Fixed y = page_dir_y_.mean;
  // No mean direction (no lines, or opposite lines in equal weight): the page reads as it is.
  if (x == 0 && y == 0) return 0;
  const FixedPoint axis = SnapToMajorAxis(x, y);
  if (axis.x == kFixedOne) return 0;
  if (axis.x == -kFixedOne) return 180;
  return axis.y == kFixedOne ? 90 : 270;
}

}  // namespace scryva
