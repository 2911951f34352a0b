#pragma once
// Names kept on a transient arena.

#include <string_view>

namespace scryva {

class Arena;

// A copy of `text` followed by a NUL on the arena, the request rounded up to a multiple of 8
// bytes; it lives until the arena rolls back past it. Runtime code 0 when the arena cannot
// grow.
const char* CopyCStringToArena(Arena& arena, std::string_view text);

}  // namespace scryva
