#pragma once
// What the line builder places: the glyphs, inserted word spaces and inline pictures of a page's
// text, each told where it lands in the column, and the pictures that stand as blocks of their
// own. The builder reads only these answers, so it is driven the same way by the reflow of a
// page and by the doubles of its tests.

#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class LayoutElement {
 public:
  // The first element of a text piece: a new paragraph begins with it.
  virtual bool StartsPiece() const = 0;
  // The element began a line in the page's own layout.
  virtual bool FirstGlyphOfLine() const = 0;
  // The element has ink: it counts for a line's width and height.
  virtual bool IsVisible() const = 0;
  virtual bool IsDash() const = 0;
  // A line may break after such a character without a space.
  virtual bool IsCjk() const = 0;
  // A line may break after the element.
  virtual bool BreakAfter() const = 0;
  // The element may begin a line (false for a closing bracket, say).
  virtual bool MayBreakBefore() const = 0;
  // The element may end a line.
  virtual bool MayBreakAfter() const = 0;
  // The glyph is drawn from its right end (its advance runs toward -x).
  virtual bool RightToLeft() const = 0;
  // The element is read right to left (Hebrew, Arabic): a line of such text is set from the
  // column's right edge, its stretches of digits and Latin still left to right.
  virtual bool ReadsRightToLeft() const { return false; }
  // The element is a letter of a left-to-right script (Latin, say): a line reads right to left
  // unless such letters outnumber its right-to-left ones.
  virtual bool LeftToRightLetter() const { return false; }
  // The element is the first of a placed line whose band reaches `ascent` above the element's
  // baseline and `descent` below it.
  virtual void SetLineStart(Fixed ascent, Fixed descent) = 0;
  virtual Fixed Width() const = 0;
  // The gap after the element in the page's own layout was more than twice its width.
  virtual bool WideGapAfter() const = 0;
  // Its baseline relative to the first glyph of its line in the page's own layout.
  virtual Fixed BaselineOffset() const = 0;
  virtual Fixed Ascent() const = 0;
  virtual Fixed Descent() const = 0;
  // The element disappears: no width, nothing drawn.
  virtual void Collapse() = 0;
  // The element is put at (x, y) of the column (its baseline's left end; its right end when it
  // runs right to left). `new_entry` asks for a new glyph offset entry. This is the last call
  // the builder makes on the element: once placed, its owner may reuse it for another.
  virtual void Place(Fixed x, Fixed y, bool new_entry) = 0;

 protected:
  ~LayoutElement() = default;
};

// A picture placed as a block of its own between the lines.
class BlockFigure {
 public:
  // Its box before scaling.
  virtual FixedRect Box() const = 0;
  // Scaled by `scale` with the lower left corner of its box at (x, y).
  virtual void Place(Fixed scale, Fixed x, Fixed y) = 0;

 protected:
  ~BlockFigure() = default;
};

}  // namespace scryva
