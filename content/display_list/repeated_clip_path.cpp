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
  if (length_ <= kCopiedBytes) std::memcpy(copy_.data(), bytes.data + blanks, length_);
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
  const uint8_t* remembered = copy_.data();
  if (length > kCopiedBytes) {
    // Looked up after the peek, which may have moved the window.
    const uint64_t back = stream.Position() - first_byte_;
    if (back > kMaxComparedBytes * 2) return false;
    const ByteSpan behind = stream.Behind(static_cast<size_t>(back));
    if (behind.size == 0) return false;
    remembered = behind.data;
  }
  if (std::memcmp(remembered, ahead.data, length) != 0) return false;
  stream.Advance(length);
  return true;
}

uint32_t RepeatedClipPath::SkipRepeats(InputStream& stream, uint32_t limit) {
  const size_t length = length_;
  uint32_t count = 0;
  uint64_t last_end = end_;
  while (count < limit) {
    const uint64_t before = stream.Position();
    length_ = length;
    end_ = before;
    // A long path is compared with the bytes `first_byte_` names: the last repeat's.
    if (count != 0) first_byte_ = before - length;
    if (!SkipRepeat(stream)) break;
    ++count;
    last_end = stream.Position();
    const size_t period = static_cast<size_t>(last_end - before);
    // Repeats set apart by white space (the period longer than the path) can be found a
    // stretch at a time: each begins with that white space, which ends the one before.
    if (period == length) continue;
    const size_t more = CountPeriodicRepeats(stream, period, limit - count);
    stream.Advance(more * period);
    count += static_cast<uint32_t>(more);
    last_end = stream.Position();
  }
  length_ = 0;
  end_ = last_end;
  return count;
}

size_t RepeatedClipPath::CountPeriodicRepeats(const InputStream& stream, size_t period,
                                              size_t limit) {
  const ByteSpan behind = stream.Behind(period);
  if (behind.size != period) return 0;
  const ByteSpan window = stream.Window();
  // The byte after the last repeat must be in the window too: it shows where its last token
  // ends (a white-space byte that a period back began the repeat, or a mismatch).
  if (window.size <= period) return 0;
  size_t available = (window.size - 1) / period;
  if (available > limit) available = limit;
  // Whole blocks of repeats at memcmp speed; the block that differs, repeat by repeat.
  constexpr size_t kBlock = 32;
  size_t count = 0;
  const uint8_t* at = window.data;
  while (count < available) {
    const size_t block = available - count < kBlock ? available - count : kBlock;
    if (std::memcmp(at, at - period, block * period) == 0) {
      count += block;
      at += block * period;
      continue;
    }
    while (std::memcmp(at, at - period, period) == 0) {
      ++count;
      at += period;
    }
    break;
  }
  // Each repeat counted but the last is followed by the next one's white space; the last
  // must be followed by a token end too ("n" must not be "nx").
  if (count != 0 && (kCharacterClasses[at[0]] & kClassTokenEnd) == 0) --count;
  return count;
}

}  // namespace scryva
