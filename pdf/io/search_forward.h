#pragma once
// Looking for a word ahead in an input stream.

#include <cstdint>
#include <string_view>

namespace scryva {

class InputStream;

// Looks for `text` starting within the next (limit - length + 1) bytes. On a match the
// stream stands just past it and the answer is true; otherwise the stream has advanced
// over the bytes looked at and the answer is false, also at the end of the data. An empty
// text matches at once.
bool SearchForwardInStream(std::string_view text, InputStream& stream, uint64_t limit);

}  // namespace scryva
