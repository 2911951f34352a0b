#pragma once
// Strict UTF-8 to UTF-16, shared by the settings file and the folder listing: both refuse
// bytes that are not well-formed UTF-8 rather than guess at them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scryva::ui {

// Decodes the sequence that starts at `s[i]` and appends it to `out` (a surrogate pair
// beyond U+FFFF). Returns the bytes it took, or nothing for a malformed, overlong or cut
// sequence and for surrogate code points.
std::optional<size_t> AppendUtf8Sequence(std::string_view s, size_t i, std::u16string& out);

}  // namespace scryva::ui
