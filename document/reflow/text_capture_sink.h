#pragma once
// What the reflow's text job hands on, leaf by leaf: the shows, strings, glyphs and characters
// of the leaf's range as the capture walks them, and its pictures. Every call names the leaf
// being served.

#include <cstdint>

#include "document/reflow/reflow_scratch.h"
#include "document/text/text_position.h"

namespace scryva {

class CodeMapping;
class GlyphRun;
class GraphicsState;

class TextCaptureSink {
 public:
  // Whether to walk the show's strings.
  virtual bool BeginShow(const GraphicsState& state, const TextPosition& position,
                         const BlockTreeNode& leaf, const GlyphRun& run, bool duplicate,
                         bool has_unicode, bool on_page) = 0;
  virtual void EndShow() = 0;
  // Whether to walk the string's glyphs. `word_break`: the string begins a new word of its
  // line without a space before it (a gap the page left). `without_text`: some code of the
  // string reads as no text (a control character, or nothing), so its characters say little
  // of what its glyphs are.
  virtual bool BeginRun(const TextPosition& position, const BlockTreeNode& leaf,
                        const uint8_t* begin, const uint8_t* end, bool last_string_of_show,
                        bool starts_line, bool word_break, bool without_text) = 0;
  virtual void EndRun(const TextPosition& position, const BlockTreeNode& leaf) = 0;
  // Whether to take the glyph's characters. A run with right-to-left letters hands its glyphs
  // in reading order; `reads_right_to_left` marks those outside its digits and Latin.
  virtual bool BeginGlyph(const TextPosition& position, const BlockTreeNode& leaf,
                          bool last_glyph_of_show, bool first_glyph_of_line,
                          bool reads_right_to_left) = 0;
  virtual void EndGlyph(const TextPosition& position, const BlockTreeNode& leaf) = 0;
  virtual void AddCharacter(uint32_t c, bool last_char_of_show, bool first_char_of_line) = 0;
  // The glyph is a soft hyphen, which has no character; `last_glyph_of_show` when it ends the
  // text operation.
  virtual void AddSoftHyphen(bool last_glyph_of_show) = 0;
  // A picture (an image XObject or an inline image) drawn through the state's matrix.
  virtual void AddFigure(const GraphicsState& state, const TextPosition& position,
                         const BlockTreeNode& leaf) = 0;
  virtual void EndLeaf(const BlockTreeNode& leaf) = 0;

 protected:
  ~TextCaptureSink() = default;
};

}  // namespace scryva
