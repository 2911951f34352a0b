#pragma once
// The order in which a right-to-left line drawn left to right is read: its pieces (glyphs of
// a string, or the strings of a TJ array) back to front, with stretches of left-to-right
// pieces (Latin, digits) kept in their own order.

#include <cstdint>
#include <vector>

#include "fonts/cmap/code_mapping.h"

namespace scryva {

// The side a piece reads on.
enum class ReadingSide : uint8_t {
  kNeutral,      // spaces, punctuation: the side of the text around it
  kRightToLeft,  // Hebrew, Arabic letters
  kLeftToRight,  // Latin letters, digits
};

struct ReadingOrder {
  // Piece indices in reading order.
  std::vector<uint32_t> order;
  // Whether each piece (by drawn index) reads right to left, so that its brackets mirror.
  std::vector<bool> right_to_left;
};

// Neutral pieces between two left-to-right ones belong to their stretch; the others read with
// the right-to-left text around them.
ReadingOrder RightToLeftReadingOrder(const std::vector<ReadingSide>& sides);

// The reading order of a right-to-left line's pieces met in any order: set left to right by
// their places along the line (`along`; equal places keep the order met), then read as
// RightToLeftReadingOrder reads them. Indices, and sides, are those of the pieces as met.
ReadingOrder PiecesInReadingOrder(const std::vector<int64_t>& along,
                                  const std::vector<ReadingSide>& sides);

// The side of one character, and of a string: right to left when it holds a right-to-left
// letter, else left to right when it holds a letter or digit, else neutral.
ReadingSide CharacterReadingSide(uint32_t c);
ReadingSide StringReadingSide(const CodeMapping& map, const uint8_t* begin, const uint8_t* end);

}  // namespace scryva
