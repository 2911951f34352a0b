#pragma once
// Turns the text and pictures of a page, leaf by leaf as the text job hands them on, into the
// groups of a reflowed page. Glyphs are never re-typeset: each keeps its shape and size and
// is only moved. Every glyph, inserted word space and inline picture goes to the page's line
// builder as a layout element in a frame turned so that its piece reads along +x; figure
// leaves are block figures. A word hyphenated at a line end (a hyphen or a soft hyphen) loses
// its hyphen, even where the page's analysis closed a block after that line, and never breaks
// there again; Latin lines of one paragraph are joined by a word space.

#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "document/reflow/glyph_placement_group.h"
#include "document/reflow/layout_element.h"
#include "document/reflow/reflow_line_builder.h"
#include "document/reflow/reflowed_page.h"
#include "document/reflow/text_capture_sink.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"

namespace scryva {

class GlyphElement;

// A line of the page longer than this many glyphs goes to the line builder in pieces: a run
// of 100,000 glyphs on one line must not hold an element per glyph at once. Each piece is
// put in reading order on its own.
inline constexpr size_t kMostHeldGlyphs = 1024;

// Content moved here lies outside every column.
inline constexpr FixedPoint kFarAway{1000 * kFixedOne, 1000 * kFixedOne};

class ReflowLayoutSink final : public TextCaptureSink {
 public:
  explicit ReflowLayoutSink(ReflowedPage& page);

  bool BeginShow(const GraphicsState& state, const TextPosition& position,
                 const BlockTreeNode& leaf, const GlyphRun& run, bool duplicate,
                 bool has_unicode, bool on_page) override;
  void EndShow() override {}
  bool BeginRun(const TextPosition& position, const BlockTreeNode& leaf, const uint8_t* begin,
                const uint8_t* end, bool last_string_of_show, bool starts_line,
                bool word_break, bool without_text) override;
  void EndRun(const TextPosition& /*position*/, const BlockTreeNode& /*leaf*/) override {}
  bool BeginGlyph(const TextPosition& position, const BlockTreeNode& leaf,
                  bool last_glyph_of_show, bool first_glyph_of_line,
                  bool reads_right_to_left) override;
  void EndGlyph(const TextPosition& position, const BlockTreeNode& leaf) override;
  void AddCharacter(uint32_t c, bool last_char_of_show, bool first_char_of_line) override;
  // A soft hyphen that ends the operation is held as a hyphen there is: a word broken at the
  // line's end loses it.
  void AddSoftHyphen(bool last_glyph_of_show) override;
  void AddFigure(const GraphicsState& state, const TextPosition& position,
                 const BlockTreeNode& leaf) override;
  void EndLeaf(const BlockTreeNode& /*leaf*/) override {}

  // Once every leaf has passed: the last pending element goes to the line builder.
  void Flush();

 private:
  void PlaceFigureLeaf(const BlockTreeNode& leaf);
  void AddFigureBox(FigureGroupElement& group, const FixedRect& rect, const BlockTreeNode& leaf,
                    const ContentPosition& at, bool block);
  // The pending glyph joins the line of the page it belongs to.
  void HandPendingGlyph();
  // That line goes to the line builder, in reading order.
  void HandLine();
  void HideRun(const TextPosition& position);
  // A line of the page follows the one before: a space between them, or a line-end hyphen
  // collapsed. `c` is the line's first character (0 when it has none).
  void JoinPageLines(uint32_t c);
  // A hyphen ends the show: it goes if the next line continues its word.
  void HoldHyphen();
  // The current glyph, which begins a piece with `c`, is the rest of the word hyphenated at
  // the end of the piece before.
  bool ContinuesHyphenatedWord(uint32_t c) const;
  // The current glyph's characters say nothing of it, or it belongs to a string of codes
  // without text: its ink decides what it is.
  void ClassifyGlyphByInk();
  // Where a text group that begins with the string at `position` starts.
  ContentPosition GroupStart(const TextPosition& position) const;
  std::span<const int32_t> LinksOf(const BlockTreeNode& leaf, uint32_t operator_index);

  ReflowedPage& page_;
  ReflowLineBuilder& builder_;
  const GlyphRun* run_ = nullptr;
  FixedPoint descent_;
  FixedPoint ascent_;
  TextGroupElement* text_group_ = nullptr;
  FixedMatrix frame_ = kIdentityMatrix;
  bool frame_is_identity_ = true;
  FixedMatrix inverse_frame_ = kIdentityMatrix;
  GlyphElement* pending_ = nullptr;
  // The glyphs of the page's current line, held until it ends.
  std::vector<GlyphElement*> line_;
  GlyphElement* current_ = nullptr;
  // Elements the line builder has placed, free for the glyphs to come. The list's head lives
  // in the layout arena: the builder places the last line's elements after the sink is gone.
  GlyphElement*& placed_elements_;
  // The current glyph's index in the show's run.
  size_t current_glyph_ = 0;
  bool has_unicode_ = false;
  // The current string holds codes without text: its glyphs are told by their ink.
  bool string_by_ink_ = false;
  bool space_pending_ = false;
  bool hyphen_pending_ = false;
  // Where the held hyphen stood: its frame and where its line of the page began.
  FixedMatrix hyphen_frame_ = kIdentityMatrix;
  Fixed hyphen_line_x_ = 0;
  bool hide_ = false;
  // The figure leaf placed last: each is placed once, as one block.
  const BlockTreeNode* placed_leaf_ = nullptr;
  // The leaf whose piece has begun: its first element has been handed on.
  const BlockTreeNode* piece_leaf_ = nullptr;
  // The links of the show's operator.
  std::span<const int32_t> links_;
  // The baseline of the first glyph of the current line in the page's own layout.
  Fixed line_baseline_ = 0;
  // Where the current line of the page began along the line, in the layout frame.
  Fixed line_x_ = 0;
  // Shows drawn twice that already have a group: a restarted replay meets them again.
  std::set<std::tuple<int32_t, uint32_t, uint32_t, uint32_t>> duplicates_;
};

}  // namespace scryva
