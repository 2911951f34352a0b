#pragma once
// The shell's own owned UTF-16 string: always NUL-terminated, never a null array, deep
// copies. No operation reports a failure: an allocation that fails (or a length past
// kMaxHostStringUnits) leaves the string as it was instead of writing through nothing.

#include <cstdint>

namespace scryva::app {

// The longest string the shell makes; longer requests fail like an allocation that fails.
inline constexpr int32_t kMaxHostStringUnits = 1 << 24;

class HostString {
 public:
  HostString();
  HostString(const HostString& other);
  HostString& operator=(const HostString& other);
  HostString(HostString&& other) noexcept;
  HostString& operator=(HostString&& other) noexcept;
  ~HostString();

  const char16_t* Characters() const { return characters_; }
  int32_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }

  void Assign(const char16_t* units, int32_t count);
  // A null text gives the empty string.
  void AssignText(const char16_t* text);
  void Copy(const HostString& other);
  // A fresh array of n units and the terminator for the caller to fill (the old content is
  // not kept); none, with the string unchanged, when it cannot be made.
  char16_t* Resize(int32_t n);
  void TrimAtNul();
  void UpperAscii();
  void Append(const char16_t* units, int32_t count);
  // start below 0 counts as 0; count -1 takes everything after start; count is cut to what
  // follows start. `out` may be this string.
  void Substring(int32_t start, int32_t count, HostString& out) const;
  // The first index at or after `from` (a negative one counts as 0) holding `unit`, or -1.
  int32_t Find(char16_t unit, int32_t from) const;
  int32_t FindLast(char16_t unit) const;
  bool Equals(const HostString& other) const;
  // The text after the last '.', into out; false (out unchanged) without one.
  bool Extension(HostString& out) const;
  void RemoveAll(char16_t unit);

 private:
  // Puts a new array of count + 1 units in place of the old one when it can be made.
  bool Replace(const char16_t* first, int32_t first_count, const char16_t* second,
               int32_t second_count);

  bool Owns() const { return characters_ != inline_empty_; }

  // The array of the empty string when not even one unit could be had: a string never holds
  // a null array.
  char16_t inline_empty_[1] = {0};
  char16_t* characters_;
  int32_t length_ = 0;
};

// True when the two NUL-terminated texts are equal unit by unit up to and including the
// terminator; a null text reads as empty.
bool TextEquals(const char16_t* a, const char16_t* b);

}  // namespace scryva::app
