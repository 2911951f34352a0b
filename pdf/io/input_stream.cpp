#include "pdf/io/input_stream.h"

#include <cstring>

#include "runtime/engine_error.h"

namespace scryva {

bool InputStream::FillWindow(bool required) {
  while (!at_end_) {
    if (position_ < window_end_) {
      cursor_ = window_limit_ - (window_end_ - position_);
      return true;
    }
    if (own_active_) {
      // The own buffer is used up: the window becomes the rest of the block the gathering
      // stopped in.
      const size_t rest = current_->Length() - own_fill_;
      window_limit_ = current_->Data() + current_->Length();
      window_end_ += rest;
      EndGather();
      continue;
    }
    if (!look_ahead_ && position_ > window_end_) window_end_ += Skip(position_ - window_end_);
    NextWindow();
    const size_t length = current_->Length();
    if (length == 0) at_end_ = true;
    window_end_ += length;
    window_limit_ = current_->Data() + length;
  }
  if (required) ThrowRuntimeError(ctx_, kMalformed);
  return false;
}

void InputStream::NextWindow() {
  if (look_ahead_) {
    current_ = static_cast<BlockHandle&&>(look_ahead_);
  } else {
    current_ = FetchBlock();
  }
}

bool InputStream::FetchLookAhead() {
  if (!look_ahead_) look_ahead_ = FetchBlock();
  return look_ahead_->Length() != 0;
}

int InputStream::ByteAfterWindow() {
  if (own_active_ && own_fill_ < current_->Length()) return current_->Data()[own_fill_];
  if (!FetchLookAhead()) return -1;
  return look_ahead_->Data()[0];
}

uint16_t InputStream::ReadUInt16BE() {
  const uint8_t* bytes = ReadExact(2);
  const uint16_t value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  Advance(2);
  return value;
}

const uint8_t* InputStream::ReadExact(size_t n) {
  const ByteSpan span = Peek(n);
  if (span.size < n) ThrowRuntimeError(ctx_, kMalformed);
  return span.data;
}

void InputStream::GrowOwnBuffer(size_t total) {
  if (total <= own_.Size()) return;
  // Geometric growth: a long token gathered block by block costs linear time.
  size_t capacity = own_.Size() < 64 ? 64 : own_.Size();
  while (capacity < total) capacity = capacity > SIZE_MAX / 2 ? total : capacity * 2;
  const size_t cursor_offset = own_active_ ? static_cast<size_t>(cursor_ - own_.Data()) : 0;
  own_.ResizeKeep(capacity);
  // While the own buffer is the window, the window moves with it.
  if (own_active_) {
    cursor_ = own_.Data() + cursor_offset;
    window_limit_ = own_.Data() + own_length_;
  }
}

void InputStream::BeginGather() {
  const size_t unread = static_cast<size_t>(window_limit_ - cursor_);
  if (own_active_) {
    // The unread bytes move to the front; the bytes of the current block not yet copied
    // follow them.
    if (unread != 0 && cursor_ != own_.Data()) std::memmove(own_.Data(), cursor_, unread);
    own_length_ = unread;
  } else {
    GrowOwnBuffer(unread);
    if (unread != 0) std::memcpy(own_.Data(), cursor_, unread);
    own_length_ = unread;
    NextWindow();
    own_fill_ = 0;
    own_active_ = true;
  }
  cursor_ = own_.Data();
  window_limit_ = cursor_ + own_length_;
}

void InputStream::AppendFromCurrent(size_t n) {
  GrowOwnBuffer(own_length_ + n);
  std::memcpy(own_.Data() + own_length_, current_->Data() + own_fill_, n);
  own_length_ += n;
  own_fill_ += n;
  // The window grows with every copy, so that a fetch failing in the middle of a gather
  // leaves a stream whose window, end offset and current block agree: reading resumes
  // where it stopped.
  window_end_ += n;
  window_limit_ = own_.Data() + own_length_;
}

void InputStream::EndGather() {
  own_active_ = false;
  own_length_ = 0;
  own_fill_ = 0;
  own_.Resize(0);
}

ByteSpan InputStream::Peek(size_t n) {
  if (!EnsureData(false)) return {};
  const size_t available = static_cast<size_t>(window_limit_ - cursor_);
  if (available >= n) return {cursor_, available};
  const bool more = own_active_ ? (own_fill_ < current_->Length() || FetchLookAhead())
                                : FetchLookAhead();
  if (!more) return {cursor_, available};
  BeginGather();
  GrowOwnBuffer(n);
  while (own_length_ < n) {
    const size_t left = current_->Length() - own_fill_;
    if (left == 0) {
      if (current_->Length() == 0) break;
      NextWindow();
      own_fill_ = 0;
      if (current_->Length() == 0) break;
      continue;
    }
    AppendFromCurrent(n - own_length_ < left ? n - own_length_ : left);
  }
  cursor_ = own_.Data();
  window_limit_ = cursor_ + own_length_;
  return {cursor_, own_length_};
}

ByteSpan InputStream::PeekUntil(size_t skip, const CharacterClassTable& table, uint8_t mask) {
  if (!EnsureData(false)) return {};
  const size_t available = static_cast<size_t>(window_limit_ - cursor_);
  if (available > skip) {
    const uint8_t* stop = FindClassInBuffer(cursor_ + skip, window_limit_, table, mask);
    if (stop != nullptr) return {cursor_, static_cast<size_t>(stop - cursor_)};
  }
  if (available >= skip) {
    // The token may end exactly with the window: then nothing needs gathering.
    const int next = ByteAfterWindow();
    if (next < 0 || (table[static_cast<size_t>(next)] & mask) != 0) return {cursor_, available};
  }
  BeginGather();
  for (;;) {
    const size_t left = current_->Length() - own_fill_;
    if (left == 0) {
      if (current_->Length() == 0) break;
      NextWindow();
      own_fill_ = 0;
      if (current_->Length() == 0) break;
      continue;
    }
    const uint8_t* data = current_->Data() + own_fill_;
    // The first `skip` bytes of the token are taken whatever their class.
    const size_t taken_anyway = own_length_ < skip ? skip - own_length_ : 0;
    if (taken_anyway >= left) {
      AppendFromCurrent(left);
      continue;
    }
    const uint8_t* stop = FindClassInBuffer(data + taken_anyway, data + left, table, mask);
    if (stop == nullptr) {
      AppendFromCurrent(left);
      continue;
    }
    AppendFromCurrent(static_cast<size_t>(stop - data));
    break;
  }
  cursor_ = own_.Data();
  window_limit_ = cursor_ + own_length_;
  return {cursor_, own_length_};
}

ByteSpan InputStream::Behind(size_t n) const {
  // The cursor is placed only while the position lies in the window.
  if (cursor_ == nullptr || position_ > window_end_) return {};
  // The window is the own buffer while a gather lasts, else the whole current block; either
  // holds, before the cursor, the bytes read just before it.
  const uint8_t* base = own_active_ ? own_.Data() : current_ ? current_->Data() : nullptr;
  if (base == nullptr || static_cast<size_t>(cursor_ - base) < n) return {};
  return {cursor_ - n, n};
}

bool InputStream::SkipWhileClass(const CharacterClassTable& table, uint8_t mask) {
  for (;;) {
    if (!EnsureData(false)) return false;
    const uint8_t* p = cursor_;
    while (p < window_limit_ && (table[*p] & mask) != 0) ++p;
    Advance(static_cast<uint64_t>(p - cursor_));
    if (p < window_limit_) return true;
  }
}

bool InputStream::SkipUntilClass(const CharacterClassTable& table, uint8_t mask) {
  for (;;) {
    if (!EnsureData(false)) return false;
    const uint8_t* p = FindClassInBuffer(cursor_, window_limit_, table, mask);
    const uint8_t* stop = p != nullptr ? p : window_limit_;
    Advance(static_cast<uint64_t>(stop - cursor_));
    if (p != nullptr) return true;
  }
}

void InputStream::ExpectKeyword(std::string_view text) {
  for (char expected : text) {
    if (ReadByte() != static_cast<uint8_t>(expected)) ThrowRuntimeError(ctx_, kMalformed);
  }
}

void InputStream::SkipLine() {
  if (!SkipUntilClass(kCharacterClasses, kClassEndOfLine)) return;
  const uint8_t first = CurrentByte();
  Advance(1);
  if (first == '\r' && EnsureData(false) && CurrentByte() == '\n') Advance(1);
}

void InputStream::SkipWhitespaceAndComments() {
  for (;;) {
    if (!SkipWhileClass(kCharacterClasses, kClassWhitespace)) return;
    if (CurrentByte() != '%') return;
    SkipLine();
  }
}

void InputStream::ReadFields(uint64_t* out, const uint8_t* widths, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (widths[i] > 8) ThrowRuntimeError(ctx_, kOutOfRange);
    uint64_t value = 0;
    for (uint8_t k = 0; k < widths[i]; ++k) value = value << 8 | ReadByte();
    out[i] = value;
  }
}

void InputStream::Reset() {
  EndGather();
  current_.Release();
  look_ahead_.Release();
  at_end_ = false;
  window_end_ = position_;
  cursor_ = nullptr;
  window_limit_ = nullptr;
}

}  // namespace scryva
