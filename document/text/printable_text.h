#pragma once
// Captured characters written out as UTF-8 for people to read.

#include <cstdint>
#include <string>

namespace scryva {

// Control characters, unpaired surrogates and code points beyond Unicode would garble the
// lines (a NUL ends a C string early): they are not printed.
bool IsPrintableCodePoint(uint32_t c);

// Appends `c` as UTF-8.
void AppendUtf8(std::string& out, uint32_t c);

}  // namespace scryva
