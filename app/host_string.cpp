#include "app/host_string.h"

#include <cstring>
#include <new>

namespace scryva::app {
namespace {

char16_t* NewArray(int64_t units) {
  if (units < 1 || units > int64_t{kMaxHostStringUnits} + 1) return nullptr;
  return new (std::nothrow) char16_t[static_cast<size_t>(units)];
}

}  // namespace

HostString::HostString() : characters_(NewArray(1)) {
  if (!characters_) characters_ = inline_empty_;
  characters_[0] = 0;
}

HostString::HostString(const HostString& other) : HostString() {
  Copy(other);
}

HostString& HostString::operator=(const HostString& other) {
  Copy(other);
  return *this;
}

HostString::HostString(HostString&& other) noexcept
    : characters_(other.Owns() ? other.characters_ : inline_empty_), length_(other.length_) {
  other.characters_ = other.inline_empty_;
  other.inline_empty_[0] = 0;
  other.length_ = 0;
}

HostString& HostString::operator=(HostString&& other) noexcept {
  if (this != &other) {
    if (Owns()) delete[] characters_;
    characters_ = other.Owns() ? other.characters_ : inline_empty_;
    inline_empty_[0] = 0;
    length_ = other.length_;
    other.characters_ = other.inline_empty_;
    other.inline_empty_[0] = 0;
    other.length_ = 0;
  }
  return *this;
}

HostString::~HostString() {
  if (Owns()) delete[] characters_;
}

bool HostString::Replace(const char16_t* first, int32_t first_count, const char16_t* second,
                         int32_t second_count) {
  const int64_t total = int64_t{first_count} + second_count;
  char16_t* fresh = NewArray(total + 1);
  if (!fresh) return false;
  // Both parts are copied before the old array goes, so either may point into it.
  if (first_count > 0)
    std::memcpy(fresh, first, sizeof(char16_t) * static_cast<size_t>(first_count));
  if (second_count > 0) {
    std::memcpy(fresh + first_count, second, sizeof(char16_t) * static_cast<size_t>(second_count));
  }
  fresh[total] = 0;
  if (Owns()) delete[] characters_;
  characters_ = fresh;
  length_ = static_cast<int32_t>(total);
  return true;
}

void HostString::Assign(const char16_t* units, int32_t count) {
  if (count < 0 || (count > 0 && !units)) return;
  Replace(units, count, nullptr, 0);
}

void HostString::AssignText(const char16_t* text) {
  if (!text) {
    Replace(nullptr, 0, nullptr, 0);
    return;
  }
  size_t n = 0;
  while (text[n] != 0 && n <= static_cast<size_t>(kMaxHostStringUnits)) ++n;
  if (n > static_cast<size_t>(kMaxHostStringUnits)) return;
  Assign(text, static_cast<int32_t>(n));
}

void HostString::Copy(const HostString& other) {
  if (&other == this) return;
  Assign(other.characters_, other.length_);
}

char16_t* HostString::Resize(int32_t n) {
  if (n < 0) return nullptr;
  char16_t* fresh = NewArray(int64_t{n} + 1);
  if (!fresh) return nullptr;
  std::memset(fresh, 0, sizeof(char16_t) * (static_cast<size_t>(n) + 1));
  if (Owns()) delete[] characters_;
  characters_ = fresh;
  length_ = n;
  return characters_;
}

void HostString::TrimAtNul() {
  for (int32_t i = 0; i < length_; ++i) {
    if (characters_[i] == 0) {
      length_ = i;
      return;
    }
  }
}

void HostString::UpperAscii() {
  for (int32_t i = 0; i < length_; ++i) {
    if (characters_[i] >= u'a' && characters_[i] <= u'z')
      characters_[i] = static_cast<char16_t>(characters_[i] - 32);
  }
}

void HostString::Append(const char16_t* units, int32_t count) {
  if (count <= 0 || !units) return;
  Replace(characters_, length_, units, count);
}

void HostString::Substring(int32_t start, int32_t count, HostString& out) const {
  if (start < 0) start = 0;
  if (start >= length_) {
    out.Assign(nullptr, 0);
    return;
  }
  const int32_t available = length_ - start;
  if (count < 0 || count > available) count = available;
  out.Assign(characters_ + start, count);
}

int32_t HostString::Find(char16_t unit, int32_t from) const {
  for (int32_t i = from < 0 ? 0 : from; i < length_; ++i) {
    if (characters_[i] == unit) return i;
  }
  return -1;
}

int32_t HostString::FindLast(char16_t unit) const {
  for (int32_t i = length_ - 1; i >= 0; --i) {
    if (characters_[i] == unit) return i;
  }
  return -1;
}

bool HostString::Equals(const HostString& other) const {
  return length_ == other.length_ &&
         std::memcmp(characters_, other.characters_,
                     sizeof(char16_t) * static_cast<size_t>(length_)) == 0;
}

bool HostString::Extension(HostString& out) const {
  const int32_t dot = FindLast(u'.');
  if (dot < 0) return false;
  Substring(dot + 1, -1, out);
  return true;
}

void HostString::RemoveAll(char16_t unit) {
  if (unit == 0) return;
  int32_t kept = 0;
  for (int32_t i = 0; i < length_; ++i) {
    if (characters_[i] != unit) characters_[kept++] = characters_[i];
  }
  length_ = kept;
  characters_[length_] = 0;
}

bool TextEquals(const char16_t* a, const char16_t* b) {
  static const char16_t kEmpty[1] = {0};
  if (!a) a = kEmpty;
  if (!b) b = kEmpty;
  for (size_t i = 0;; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
}

}  // namespace scryva::app
