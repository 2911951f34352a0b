#pragma once
// A clip-only path that the content repeats right after itself, recognised by its bytes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace scryva {

class InputStream;

// Some producers set the same clip before every object, with nothing in between: a page may
// hold 100,000 "36 36 540 720 re W n" in a row. Each repeat clips to exactly what the one
// before left (the same points, rule and matrix), yet parsing it costs as much as parsing
// any path. The bytes of the last clip-only path (white space before them aside) are
// compared with the bytes that follow it instead: read from the same state, the same bytes
// are the same operators, so the recorder can write what parsing them would write.
class RepeatedClipPath {
 public:
  // A clip-only path was just committed, read from `start` (the end of the operator before
  // it) up to the stream's position. It is remembered when the stream's window still holds
  // its bytes and they are few enough to compare.
  void Remember(const InputStream& stream, uint64_t start);
  void Forget() { length_ = 0; }
  bool IsRemembered() const { return length_ != 0; }

  // With the stream still at the end of the remembered path: whether the same bytes follow
  // (after white space), ended by white space, a delimiter or the end of the data. When
  // they do, the stream is moved past them. The path is forgotten either way; white space
  // skipped before a mismatch is white space the scan would skip too.
  bool SkipRepeat(InputStream& stream);
  // Skips as many repeats as follow, up to `limit`, and returns how many: one at a time
  // where a repeat crosses the stream's window, and elsewhere a stretch at once where the
  // bytes repeat with the period of the last repeat and its white space. The path is
  // forgotten.
  uint32_t SkipRepeats(InputStream& stream, uint32_t limit);
  // Where the last repeat that SkipRepeats skipped ends.
  uint64_t LastRepeatEnd() const { return end_; }

 private:
  // After a repeat was skipped: how many more whole repeats, each with the white space of
  // the last one, follow it inside the window (each followed by a byte there too).
  static size_t CountPeriodicRepeats(const InputStream& stream, size_t period, size_t limit);

  // Longer paths are parsed: comparing costs little, but the look-back needs their bytes
  // in one window.
  static constexpr size_t kMaxComparedBytes = 4096;
  // Shorter paths are copied when remembered, so that a repeat is compared with the copy
  // wherever it lies, also across the end of the stream's window (where the bytes behind
  // the position are gone); longer ones with their bytes behind the position.
  static constexpr size_t kCopiedBytes = 128;

  uint64_t first_byte_ = 0;  // the stream position of the path's first byte
  uint64_t end_ = 0;         // just after its painting operator
  size_t length_ = 0;        // 0: nothing remembered
  std::array<uint8_t, kCopiedBytes> copy_{};
};

}  // namespace scryva
