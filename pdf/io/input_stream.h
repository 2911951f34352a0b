#pragma once
// A byte cursor over blocks: what every parser of the engine reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/io/character_classes.h"
#include "pdf/io/data_block.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class EngineContext;

// Contiguous bytes at the cursor: `data` holds `size` bytes (null when size is 0).
struct ByteSpan {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Turns the blocks of a source or provider into a cursor with a 64-bit position. The bytes
// between the cursor and the window's end are read in place; only a peek that spans a block
// boundary copies, into the stream's own buffer, which is let go as soon as the cursor has
// left it. At most two blocks are held: the current one and one look-ahead.
//
// Positions count bytes from the stream's start (a data source stream may start anywhere).
// The cursor is valid after EnsureData (or a read) answered that data is there; callers
// may then advance by a count they know to be there without another check, and may also
// advance past the window: the next EnsureData reads on (or skips) to the new position.
//
// Once the end of the data has been seen it stays seen until Reset.
class InputStream {
 public:
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  virtual ~InputStream() = default;

  EngineContext& Context() const { return ctx_; }
  uint64_t Position() const { return position_; }

  // True when the byte at the position is in the window (the cursor is valid); false at
  // the end of the data, which with `required` is runtime code 2 instead.
  bool EnsureData(bool required) {
    if (position_ < window_end_) return true;
    return FillWindow(required);
  }
  bool AtEnd() { return !EnsureData(false); }
  // The byte at the cursor; only after EnsureData answered true.
  uint8_t CurrentByte() const { return *cursor_; }
  // The unread bytes of the window; only after EnsureData answered true.
  ByteSpan Window() const { return {cursor_, static_cast<size_t>(window_limit_ - cursor_)}; }
  // Moves the position (and the cursor with it) forward by n bytes.
  void Advance(uint64_t n) {
    // The cursor follows only within the window; beyond it the next EnsureData places it.
    // A position pushed past 2^64 - 1 stays there: the data has surely ended by then.
    const bool in_window = position_ <= window_end_ && n <= window_end_ - position_;
    position_ = n > UINT64_MAX - position_ ? UINT64_MAX : position_ + n;
    if (in_window) cursor_ += n;
  }

  // The byte at the position, which then advances; runtime code 2 at the end of the data.
  uint8_t ReadByte() {
    EnsureData(true);
    const uint8_t byte = *cursor_;
    Advance(1);
    return byte;
  }
  // Two bytes, most significant first; runtime code 2 when fewer are left.
  uint16_t ReadUInt16BE();
  // n contiguous bytes at the cursor, not consumed; runtime code 2 when fewer are left.
  const uint8_t* ReadExact(size_t n);
  // Makes up to n bytes at the cursor contiguous, without consuming them: at least n when
  // the data holds that many (possibly more), all that is left otherwise, none at the end.
  ByteSpan Peek(size_t n);
  // The bytes from the cursor up to (not including) the first byte at or after cursor +
  // `skip` whose class has a bit of `mask`, made contiguous and not consumed; at the end of
  // the data the span stops there.
  ByteSpan PeekUntil(size_t skip, const CharacterClassTable& table, uint8_t mask);
  // The n bytes just before the cursor, when the window still holds them (they are not
  // copied); empty otherwise. A reader may compare what follows with what it has just read.
  ByteSpan Behind(size_t n) const;
  // Advance while (until) the byte's class has a bit of `mask`. False when the data ends
  // first; never an error.
  bool SkipWhileClass(const CharacterClassTable& table, uint8_t mask);
  bool SkipUntilClass(const CharacterClassTable& table, uint8_t mask);
  // Consumes `text` byte by byte: runtime code 2 at another byte or the end of the data.
  void ExpectKeyword(std::string_view text);
  // Skips to the next CR or LF and past the end of the line: LF, CR, or CR LF.
  void SkipLine();
  // Skips white space and "%" comments (each through the end of its line).
  void SkipWhitespaceAndComments();
  // Reads n fields of widths[i] bytes each (1 to 8; 0 gives 0), most significant byte
  // first, into out[i]; runtime code 2 when the data ends first, code 1 for a width above 8.
  void ReadFields(uint64_t* out, const uint8_t* widths, size_t n);

  // Lets go of every block and the own buffer and forgets the end of the data; the window
  // is empty at the position.
  void Reset();

 protected:
  InputStream(EngineContext& ctx, uint64_t start)
      : ctx_(ctx), own_(ctx), position_(start), window_end_(start) {}

  // Skips `count` bytes before the next block without reading them, when the source can;
  // returns how many were skipped (none by default: the stream then reads through).
  virtual uint64_t Skip(uint64_t /*count*/) { return 0; }
  // The next block of the data; length 0 at the end.
  virtual BlockHandle FetchBlock() = 0;

  // For seeking streams: the position moves and the window is emptied there.
  void SetPositionAndReset(uint64_t position) {
    position_ = position;
    Reset();
  }
  // For streams whose source started over from its first byte: the next block fetched is
  // the one at offset 0, and reading goes through to the position again.
  void RestartWindowAtZero() { window_end_ = 0; }

 private:
  bool FillWindow(bool required);
  void NextWindow();
  // The look-ahead block is fetched when none is held; true when it has data.
  bool FetchLookAhead();
  // The byte right after the window, or -1 at the end of the data.
  int ByteAfterWindow();
  // Starts (or, in own-buffer mode, compacts) the own buffer with the window's unread bytes.
  void BeginGather();
  // Room for `total` bytes in the own buffer, its contents kept.
  void GrowOwnBuffer(size_t total);
  // Copies n bytes of the current block from its fill onward into the own buffer.
  void AppendFromCurrent(size_t n);
  void EndGather();

  EngineContext& ctx_;
  // Bytes gathered across block boundaries by a peek; the window while own_active_ is set.
  ByteBuffer own_;
  size_t own_length_ = 0;
  // How many bytes of the current block have been copied into the own buffer.
  size_t own_fill_ = 0;
  bool own_active_ = false;
  BlockHandle current_;
  BlockHandle look_ahead_;
  uint64_t position_;
  // The stream offset just after the window's last byte.
  uint64_t window_end_;
  const uint8_t* cursor_ = nullptr;
  const uint8_t* window_limit_ = nullptr;
  bool at_end_ = false;
};

}  // namespace scryva
