#include "pdf/objects/plain_trailer.h"

#include <cstring>
#include <string_view>

#include "pdf/io/character_classes.h"

namespace scryva {
namespace {

// Integers of at most this many significant digits fit 32 bits, as the parser keeps them.
constexpr size_t kMaxSignificantDigits = 9;

bool IsWhite(uint8_t byte) { return (kCharacterClasses[byte] & kClassWhitespace) != 0; }
bool IsTokenEnd(uint8_t byte) { return (kCharacterClasses[byte] & kClassTokenEnd) != 0; }
bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Each step answers false for anything outside the plain form, or bytes that end before
// the form is complete while the data goes on.
class PlainScan {
 public:
  PlainScan(const uint8_t* bytes, size_t size, bool data_ends)
      : at_(bytes), end_(bytes + size), data_ends_(data_ends) {}

  bool Dictionary(PlainTrailerOffsets& out) {
    if (end_ - at_ < 2 || at_[0] != '<' || at_[1] != '<') return false;
    at_ += 2;
    for (;;) {
      SkipWhite();
      if (at_ == end_) return false;
      if (*at_ == '>') {
        if (end_ - at_ < 2 || at_[1] != '>') return false;
        at_ += 2;
        break;
      }
      std::string_view key;
      if (!Name(&key)) return false;
      SkipWhite();
      bool is_integer = false;
      int32_t integer = 0;
      if (!Value(&is_integer, &integer)) return false;
      if (key == "Prev" || key == "XRefStm") {
        const bool prev = key == "Prev";
        bool& has = prev ? out.has_prev : out.has_hidden_stream;
        if (!is_integer || has) return false;
        has = true;
        (prev ? out.prev : out.hidden_stream) = integer;
      }
    }
    // A "stream" keyword after the dictionary would make it a stream's.
    SkipWhite();
    if (end_ - at_ < 6) return data_ends_;
    return std::memcmp(at_, "stream", 6) != 0;
  }

 private:
  void SkipWhite() {
    while (at_ < end_ && IsWhite(*at_)) ++at_;
  }

  bool Name(std::string_view* name) {
    if (at_ == end_ || *at_ != '/') return false;
    const uint8_t* start = ++at_;
    while (at_ < end_ && !IsTokenEnd(*at_)) {
      if (*at_ == '#') return false;
      ++at_;
    }
    if (at_ == start || at_ == end_) return false;
    *name =
        std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(at_ - start));
    return true;
  }

  bool Integer(int32_t* value) {
    while (at_ < end_ && *at_ == '0' && at_ + 1 < end_ && IsDigit(at_[1])) ++at_;
    const uint8_t* start = at_;
    int32_t result = 0;
    while (at_ < end_ && IsDigit(*at_)) {
      if (static_cast<size_t>(at_ - start) == kMaxSignificantDigits) return false;
      result = result * 10 + (*at_++ - '0');
    }
    if (at_ == start || at_ == end_ || !IsTokenEnd(*at_)) return false;
    *value = result;
    return true;
  }

  bool HexString() {
    // "<<" opens a dictionary, which is not plain inside a trailer.
    if (end_ - at_ < 2 || at_[1] == '<') return false;
    ++at_;
    while (at_ < end_ && (kCharacterClasses[*at_] & kClassNotHex) == 0) ++at_;
    if (at_ == end_ || *at_ != '>') return false;
    ++at_;
    return true;
  }

  bool Array() {
    ++at_;
    for (;;) {
      SkipWhite();
      if (at_ == end_) return false;
      const uint8_t byte = *at_;
      if (byte == ']') {
        ++at_;
        return true;
      }
      std::string_view name;
      int32_t integer = 0;
      bool read = false;
      if (byte == '/') {
        read = Name(&name);
      } else if (IsDigit(byte)) {
        // An R after two integers would make them a reference: not plain in an array.
        read = Integer(&integer) && !NextIsReferenceKeyword();
      } else if (byte == '<') {
        read = HexString();
      }
      if (!read) return false;
    }
  }

  // After an integer: whether the next token starts with R (as a reference's keyword).
  bool NextIsReferenceKeyword() {
    const uint8_t* saved = at_;
    SkipWhite();
    const bool r = at_ == end_ || *at_ == 'R';
    at_ = saved;
    return r;
  }

  bool Value(bool* is_integer, int32_t* integer) {
    if (at_ == end_) return false;
    const uint8_t byte = *at_;
    std::string_view name;
    if (byte == '/') return Name(&name);
    if (byte == '<') return HexString();
    if (byte == '[') return Array();
    if (!IsDigit(byte) || !Integer(integer)) return false;
    // An integer, or the number of a reference "N G R".
    const uint8_t* after_number = at_;
    SkipWhite();
    if (at_ == end_) return false;
    if (!IsDigit(*at_)) {
      at_ = after_number;
      *is_integer = true;
      return true;
    }
    int32_t generation = 0;
    if (!Integer(&generation)) return false;
    SkipWhite();
    if (at_ == end_ || *at_ != 'R') return false;
    ++at_;
    return at_ < end_ && IsTokenEnd(*at_);
  }

  const uint8_t* at_;
  const uint8_t* end_;
  bool data_ends_;
};

}  // namespace

bool ReadPlainTrailer(const uint8_t* bytes, size_t size, bool data_ends, PlainTrailerOffsets& out) {
  PlainTrailerOffsets offsets;
  if (!PlainScan(bytes, size, data_ends).Dictionary(offsets)) return false;
  out = offsets;
  return true;
}

}  // namespace scryva
