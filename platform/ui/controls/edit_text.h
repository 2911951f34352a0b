#pragma once
// The text model of an edit, free of windows: units, caret and selection moves that keep
// surrogate pairs whole, and the lines a width wraps the text into.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scryva::ui {

// The start of the code point before `at` (0 stays 0) and the end of the one at `at`.
size_t PreviousBoundary(std::u16string_view text, size_t at);
size_t NextBoundary(std::u16string_view text, size_t at);
// `at` moved back off the middle of a surrogate pair.
size_t SnapToBoundary(std::u16string_view text, size_t at);

// One wrapped line: [start, end) without its line break.
struct EditLine {
  size_t start = 0;
  size_t end = 0;
};

// Lines of `text` no wider than `width`, broken after spaces where a word fits and anywhere
// (between code points) where it does not; "\r\n", "\n" and "\r" end lines. `x` holds the
// pen position at each unit boundary (text.size() + 1 entries, line breaks of no width).
std::vector<EditLine> WrapLines(std::u16string_view text, const std::vector<int32_t>& x,
                                int32_t width);

}  // namespace scryva::ui
