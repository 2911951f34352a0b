#pragma once
// Looking for a word behind the position of a seekable stream.

#include <cstdint>
#include <string_view>

namespace scryva {

class DataSourceStream;

// Looks for the last occurrence of `text` in the `window` bytes before the stream's
// position, then in the windows before that one, each overlapping the next by the text's
// length so that a word across a window border is found too; the window at offset 0 is
// searched last. On a match the stream stands just past the last occurrence in the first
// window that holds one, and the answer is true. `window` must exceed the text's length.
bool SearchBackward(DataSourceStream& stream, std::string_view text, uint64_t window);

}  // namespace scryva
