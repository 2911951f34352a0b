#pragma once
// The text of a reflowed page as the column shows it: each glyph captured where the layout
// moved it, glyphs gathered into lines by their baselines, lines read from the top, a space
// where a gap parts two glyphs of a line and a blank line between paragraphs (a step between
// lines 4 points beyond the page's closest).

#include <string>

namespace scryva {

class DisplayList;
class ReflowedPage;
class TextPageContext;

std::string PlacedText(TextPageContext& context, DisplayList& content, const ReflowedPage& page);

}  // namespace scryva
