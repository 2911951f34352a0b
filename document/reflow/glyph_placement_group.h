#pragma once
// The owners of a reflowed page's glyph placement groups. A group is content's `ContentRange`
// with its segment moves: a matrix that moves a stretch of content as a whole and offsets for
// runs of glyphs within it. Each group has one element that writes it while the page is laid
// out and answers the three steps that finish the layout: pagination's line moves, the return
// of text offsets to the frame of the run they belong to, and the copy of a placement onto a
// show drawn twice.
//
// Elements live in the page's layout arena; the groups' moves live in its record arena and
// stay with the page.

#include <cstddef>
#include <cstdint>
#include <span>

#include "content/consumer/content_position.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"

namespace scryva {

class ReflowedPage;

class GroupElement {
 public:
  GroupElement(ReflowedPage& page, ContentRange& group, size_t index);

  // Moves the lines whose offsets are the entries [from, to) by dy.
  virtual void ShiftLines(Fixed dy, size_t from, size_t to) = 0;
  virtual void Finish() = 0;
  virtual void CopyFromPrevious() = 0;

  ContentRange& Group() { return group_; }
  const ArenaVector<SegmentMove>& Moves() const { return moves_; }
  size_t EntryCount() const { return moves_.Size(); }
  // Its position in the page's group element list.
  size_t Index() const { return index_; }
  // Hands the moves to the group: every move is read in the group's own matrix.
  void Publish();

 protected:
  ~GroupElement() = default;
  void AppendMove(Fixed dx, Fixed dy, uint32_t glyph_count);

  ReflowedPage& page_;
  ContentRange& group_;
  ArenaVector<SegmentMove>& moves_;
  size_t index_;
};

// A glyph as the layout places it: its position, its origin in the layout frame, how far its
// origin lies from its left end, and the links (positions in Annots) its operator meets.
struct GlyphPlacement {
  ContentPosition position;
  FixedPoint origin;
  Fixed x_adjustment = 0;
  std::span<const int32_t> links;
};

class TextGroupElement final : public GroupElement {
 public:
  // `frame` turns the run's reading direction onto +x; `inverse_frame` maps the layout frame
  // back to the run's user space.
  TextGroupElement(ReflowedPage& page, ContentRange& group, size_t index, const FixedMatrix& frame,
                   const FixedMatrix& inverse_frame);

  // Moves the glyph at `position` from `origin` to `target`. The group's first glyph sets the
  // group's matrix; a later glyph adds an offset entry, or with `new_entry` false one more glyph
  // to the last entry. Glyphs may come in any order (text read right to left is placed as it
  // reads): the entries are put back in the content's order when the layout is finished.
  void AddGlyphOffset(const ContentPosition& position, const FixedPoint& origin,
                      const FixedPoint& target, bool new_entry);
  // Puts a glyph of `width`, `ascent` and `descent` at (x, y) of the column; a line start of a
  // paginated page records the line's band (`line_ascent`, `line_descent` about y), and every
  // link of the glyph records the part of the glyph's box it covers.
  void PlaceGlyph(const GlyphPlacement& glyph, Fixed x, Fixed y, bool new_entry, Fixed width,
                  Fixed ascent, Fixed descent, bool line_start, Fixed line_ascent,
                  Fixed line_descent);

  void ShiftLines(Fixed dy, size_t from, size_t to) override;
  // Maps every offset back into the run's user space and orders the entries as the content
  // draws their glyphs, which is how a replay applies them.
  void Finish() override;
  void CopyFromPrevious() override {}

 private:
  void SortEntriesByPosition();

  FixedMatrix frame_;
  FixedMatrix inverse_frame_;
  bool inverse_is_identity_;
  // The position of each entry's first glyph, while some came out of the content's order.
  ArenaVector<ContentPosition> entry_positions_;
  bool out_of_order_ = false;
};

// A picture placed in the column: the point of its box that the group matrix takes to the
// placement point, the box in the space the group matrix starts from, and its links.
struct FigurePlacement {
  FixedPoint origin;
  FixedRect box;
  std::span<const int32_t> links;
};

class FigureGroupElement final : public GroupElement {
 public:
  FigureGroupElement(ReflowedPage& page, ContentRange& group, size_t index);

  // The group matrix turns the figure by the page's display matrix, takes its origin to 0,
  // scales it by `scale` and moves it to (x, y). A line start of a paginated page records the
  // band the placed figure covers.
  void PlaceFigure(const FigurePlacement& figure, Fixed scale, Fixed x, Fixed y, bool line_start);

  void ShiftLines(Fixed dy, size_t from, size_t to) override;
  void Finish() override {}
  void CopyFromPrevious() override {}
};

// A show drawn a second time over the first: it takes the placement of the group before it.
class DuplicateGroupElement final : public GroupElement {
 public:
  DuplicateGroupElement(ReflowedPage& page, ContentRange& group, size_t index,
                        const ContentRange* previous_group,
                        const ArenaVector<SegmentMove>* previous_moves);

  void ShiftLines(Fixed /*dy*/, size_t /*from*/, size_t /*to*/) override {}
  void Finish() override {}
  // Its range becomes as long as the previous group's, with its matrix and its offsets.
  void CopyFromPrevious() override;

 private:
  const ContentRange* previous_group_;
  const ArenaVector<SegmentMove>* previous_moves_;
  bool done_ = false;
};

// New groups at `position` (first = last = position, identity matrix, no offsets), appended
// with their owning elements to the page's lists.
TextGroupElement& NewTextGroup(ReflowedPage& page, const ContentPosition& position,
                               const FixedMatrix& frame, const FixedMatrix& inverse_frame);
FigureGroupElement& NewFigureGroup(ReflowedPage& page, const ContentPosition& position);
DuplicateGroupElement& NewDuplicateGroup(ReflowedPage& page, const ContentPosition& position);

}  // namespace scryva
