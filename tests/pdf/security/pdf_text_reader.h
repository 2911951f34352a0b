#pragma once
// Reads the few PDF values the security tests need out of raw files and out of the reference
// tool's printouts: dictionaries, arrays, strings, names, numbers and references. Test code
// only; it trusts its input.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scryva::testing {

struct TextValue {
  enum class Kind { kNull, kBool, kInteger, kReal, kString, kName, kReference, kArray, kDict };
  Kind kind = Kind::kNull;
  int64_t integer = 0;              // integer, bool, reference's object number
  int64_t generation = 0;           // reference
  std::vector<uint8_t> bytes;       // string
  std::string name;                 // name, without the slash
  std::vector<TextValue> elements;  // array
  // A dictionary: keys[i] names values[i] (a pair of an incomplete type is not allowed).
  std::vector<std::string> keys;
  std::vector<TextValue> values;

  static TextValue Make(Kind kind, int64_t integer = 0) {
    TextValue value;
    value.kind = kind;
    value.integer = integer;
    return value;
  }

  const TextValue* Find(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

class PdfTextReader {
 public:
  explicit PdfTextReader(std::string_view text, size_t at = 0) : text_(text), at_(at) {}

  // The value at the reading position; nothing when the text does not hold one there.
  std::optional<TextValue> Read() {
    SkipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '<' && Peek(1) == '<') return ReadDict();
    if (c == '<') return ReadHexString();
    if (c == '(') return ReadLiteralString();
    if (c == '[') return ReadArray();
    if (c == '/') {
      ++at_;
      TextValue value = TextValue::Make(TextValue::Kind::kName);
      value.name = ReadRegular();
      return value;
    }
    if (c == '-' || c == '+' || c == '.' || IsDigit(c)) return ReadNumberOrReference();
    const std::string word = ReadRegular();
    if (word == "true" || word == "false") {
      return TextValue::Make(TextValue::Kind::kBool, word == "true");
    }
    if (word == "null") return TextValue{};
    return std::nullopt;
  }

  size_t Position() const { return at_; }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
  }
  static bool IsDelimiter(char c) {
    return IsSpace(c) || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
  }
  char Peek(size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
  void SkipSpace() {
    while (at_ < text_.size()) {
      if (IsSpace(text_[at_])) {
        ++at_;
      } else if (text_[at_] == '%') {
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }
  std::string ReadRegular() {
    const size_t start = at_;
    while (at_ < text_.size() && !IsDelimiter(text_[at_])) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }

  std::optional<TextValue> ReadDict() {
    at_ += 2;
    TextValue dict = TextValue::Make(TextValue::Kind::kDict);
    for (;;) {
      SkipSpace();
      if (at_ >= text_.size()) return std::nullopt;
      if (text_[at_] == '>' && Peek(1) == '>') {
        at_ += 2;
        return dict;
      }
      std::optional<TextValue> key = Read();
      if (!key || key->kind != TextValue::Kind::kName) return std::nullopt;
      std::optional<TextValue> value = Read();
      if (!value) return std::nullopt;
      dict.keys.push_back(key->name);
      dict.values.push_back(std::move(*value));
    }
  }

  std::optional<TextValue> ReadArray() {
    ++at_;
    TextValue array = TextValue::Make(TextValue::Kind::kArray);
    for (;;) {
      SkipSpace();
      if (at_ >= text_.size()) return std::nullopt;
      if (text_[at_] == ']') {
        ++at_;
        return array;
      }
      std::optional<TextValue> element = Read();
      if (!element) return std::nullopt;
      array.elements.push_back(std::move(*element));
    }
  }

  std::optional<TextValue> ReadHexString() {
    ++at_;
    TextValue value = TextValue::Make(TextValue::Kind::kString);
    int high = -1;
    for (; at_ < text_.size() && text_[at_] != '>'; ++at_) {
      const char c = text_[at_];
      int digit;
      if (IsDigit(c)) {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        continue;
      }
      if (high < 0) {
        high = digit;
      } else {
        value.bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
        high = -1;
      }
    }
    if (high >= 0) value.bytes.push_back(static_cast<uint8_t>(high << 4));
    ++at_;
    return value;
  }

  std::optional<TextValue> ReadLiteralString() {
    ++at_;
    TextValue value = TextValue::Make(TextValue::Kind::kString);
    int depth = 1;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return value;
      } else if (c == '\\' && at_ < text_.size()) {
        const char e = text_[at_++];
        switch (e) {
          case 'n':
            value.bytes.push_back('\n');
            continue;
          case 'r':
            value.bytes.push_back('\r');
            continue;
          case 't':
            value.bytes.push_back('\t');
            continue;
          case 'b':
            value.bytes.push_back('\b');
            continue;
          case 'f':
            value.bytes.push_back('\f');
            continue;
          case '\r':
            if (Peek(0) == '\n') ++at_;
            continue;
          case '\n':
            continue;
          default:
            break;
        }
        if (e >= '0' && e <= '7') {
          int code = e - '0';
          for (int digits = 1; digits < 3 && Peek(0) >= '0' && Peek(0) <= '7'; ++digits) {
            code = code * 8 + (text_[at_++] - '0');
          }
          value.bytes.push_back(static_cast<uint8_t>(code));
        } else {
          value.bytes.push_back(static_cast<uint8_t>(e));
        }
        continue;
      }
      value.bytes.push_back(static_cast<uint8_t>(c));
    }
    return std::nullopt;
  }

  std::optional<TextValue> ReadNumberOrReference() {
    std::string word = ReadRegular();
    if (word.find('.') != std::string::npos) return TextValue::Make(TextValue::Kind::kReal);
    if (!word.empty() && word[0] == '+') word.erase(0, 1);
    TextValue value = TextValue::Make(TextValue::Kind::kInteger);
    const auto [end, error] =
        std::from_chars(word.data(), word.data() + word.size(), value.integer);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    // "N G R" is a reference; anything else leaves the reader after the integer.
    const size_t after = at_;
    SkipSpace();
    const std::string generation = ReadRegular();
    SkipSpace();
    if (!generation.empty() && generation.find_first_not_of("0123456789") == std::string::npos &&
        Peek(0) == 'R' && (at_ + 1 >= text_.size() || IsDelimiter(Peek(1)))) {
      ++at_;
      value.kind = TextValue::Kind::kReference;
      std::from_chars(generation.data(), generation.data() + generation.size(), value.generation);
      return value;
    }
    at_ = after;
    return value;
  }

  std::string_view text_;
  size_t at_;
};

// An indirect object of a raw file whose value is a dictionary, and where its stream data
// starts when it has one.
struct RawObject {
  int64_t number = 0;
  int64_t generation = 0;
  TextValue dict;
  std::optional<size_t> stream_start;
};

// Every "N G obj" of a raw file whose value is a dictionary, in file order. Bytes inside
// streams are not skipped: a binary stream that happens to hold "N G obj" could be listed
// too, which the small files of the tests never do.
inline std::vector<RawObject> ReadRawObjects(std::string_view file) {
  std::vector<RawObject> objects;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t at = file.find(" obj"); at != std::string_view::npos;
       at = file.find(" obj", at + 1)) {
    // Back over "N G" before " obj": digits, a space, digits, at the start of a line or after
    // a space.
    size_t start = at;
    while (start > 0 && is_digit(file[start - 1])) --start;
    if (start == at || start == 0 || file[start - 1] != ' ') continue;
    const size_t generation_start = start--;
    while (start > 0 && is_digit(file[start - 1])) --start;
    if (start == generation_start - 1) continue;
    if (start > 0 && std::string_view(" \r\n").find(file[start - 1]) == std::string_view::npos) {
      continue;
    }
    int64_t number = 0;
    int64_t generation = 0;
    if (std::from_chars(file.data() + start, file.data() + generation_start - 1, number).ec !=
            std::errc() ||
        std::from_chars(file.data() + generation_start, file.data() + at, generation).ec !=
            std::errc()) {
      continue;
    }

    PdfTextReader reader(file, at + 4);
    std::optional<TextValue> dict = reader.Read();
    if (!dict || dict->kind != TextValue::Kind::kDict) continue;
    RawObject object{number, generation, std::move(*dict), std::nullopt};
    size_t next = reader.Position();
    while (next < file.size() && (file[next] == ' ' || file[next] == '\r' || file[next] == '\n')) {
      ++next;
    }
    if (file.substr(next, 6) == "stream") {
      next += 6;
      if (file.substr(next, 2) == "\r\n") {
        next += 2;
      } else if (next < file.size() && file[next] == '\n') {
        ++next;
      }
      object.stream_start = next;
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

}  // namespace scryva::testing
