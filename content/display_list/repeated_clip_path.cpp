#include "content/display_list/repeated_clip_path.h"

#include <cstring>

#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"

namespace scryva {

void RepeatedClipPath::Remember(const InputStream& stream, uint64_t start) {
  length_ = 0;
  const uint64_t end = stream.Position();
  if (end <= start || end - start > kMaxComparedBytes) return;
  const ByteSpan bytes = stream.Behind(static_cast<size_t>(end - start));
  size_t blanks = 0;
  while (blanks < bytes.size && (kCharacterClasses[bytes.data[blanks]] & kClassWhitespace) != 0) {
    ++blanks;
  }
  if (blanks == bytes.size) return;
  first_byte_ = start + blanks;
  end_ = end;
  length_ = bytes.size - blanks;
}

bool RepeatedClipPath::SkipRepeat(InputStream& stream) {
  const size_t length = length_;
  length_ = 0;
  if (length == 0 || stream.Position() != end_) return false;
  stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
  const ByteSpan ahead = stream.Peek(length + 1);
  if (ahead.size < length) return false;
  // The last token must end where the remembered one ended ("n" is not "nx").
  if (ahead.size > length && (kCharacterClasses[ahead.data[length]] & kClassTokenEnd) == 0) {
    return false;
  }
  // Looked up after the peek, which may have moved the window.
  const uint64_t back = stream.Position() - first_byte_;
  if (back > kMaxComparedBytes * 2) return false;
  const ByteSpan behind = stream.Behind(static_cast<size_t>(back));
  if (behind.size == 0 || std::memcmp(behind.data, ahead.data, length) != 0) return false;
  stream.Advance(length);
  return true;
}

}  // namespace scryva
