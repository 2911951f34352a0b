#include "fonts/programs/type1_reader.h"

#include <cstring>

#include "runtime/arena.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

constexpr bool IsSpace(int c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
constexpr bool IsDelimiter(int c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
constexpr bool IsNumberChar(int c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

}  // namespace

Type1Reader::Type1Reader(EngineContext& ctx, DataSourceHandle data)
    : ctx_(ctx), stream_(std::move(data), 0), text_(ctx, 20) {
  text_.PushBack('\0');
}

void Type1Reader::PushBack(int c) {
  if (c < 0) return;  // the end of the data is seen again on the next read
  if (pushed_count_ == static_cast<int32_t>(sizeof(pushed_))) ThrowRuntimeError(ctx_, kMalformed);
  pushed_[pushed_count_++] = static_cast<uint8_t>(c);
}

int Type1Reader::ReadHexCipherByte() {
  int high = -1;
  for (;;) {
    const int c = ReadRawByte();
    if (c < 0) return -1;
    const int v = HexValue(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      return high << 4 | v;
    }
  }
}

int Type1Reader::ReadChar() {
  if (pushed_count_ > 0) return pushed_[--pushed_count_];
  if (!eexec_active_) return ReadRawByte();
  const int c = eexec_binary_ ? ReadRawByte() : ReadHexCipherByte();
  if (c < 0) return -1;
  return Type1Decrypt(static_cast<uint8_t>(c), key_);
}

void Type1Reader::StartEexec() {
  ReadChar();  // the separator after "eexec"
  // The four-byte test decides: four hexadecimal digits make a hexadecimal section. Line ends
  // before the digits (a CR LF after "eexec") are passed over first, but only when digits
  // follow them: otherwise the four bytes right after the separator are binary cipher text.
  const uint64_t start = stream_.Position();
  int c = ReadRawByte();
  while (c == '\t' || c == '\n' || c == '\r' || c == ' ') c = ReadRawByte();
  int head[4] = {c, -1, -1, -1};
  for (int i = 1; i < 4; ++i) head[i] = ReadRawByte();
  bool hex = true;
  for (int h : head) hex = hex && HexValue(h) >= 0;
  key_ = kEexecKey;
  eexec_active_ = true;
  if (!hex) {
    eexec_binary_ = true;
    stream_.Seek(start);
    for (int i = 0; i < 4; ++i) {
      const int b = ReadRawByte();
      if (b < 0) ThrowRuntimeError(ctx_, kMalformed);
      Type1Decrypt(static_cast<uint8_t>(b), key_);
    }
    return;
  }
  eexec_binary_ = false;
  Type1Decrypt(static_cast<uint8_t>(HexValue(head[0]) << 4 | HexValue(head[1])), key_);
  Type1Decrypt(static_cast<uint8_t>(HexValue(head[2]) << 4 | HexValue(head[3])), key_);
  for (int i = 0; i < 2; ++i) {
    const int b = ReadHexCipherByte();
    if (b < 0) ThrowRuntimeError(ctx_, kMalformed);
    Type1Decrypt(static_cast<uint8_t>(b), key_);
  }
}

void Type1Reader::ReadBracketed(char open, char close) {
  int depth = 1;
  const bool string = open == '(';
  for (;;) {
    const int c = ReadChar();
    // An unterminated token ends with the data, as an error, never reading past it.
    if (c < 0) ThrowRuntimeError(ctx_, kMalformed);
    AppendText(static_cast<char>(c));
    if (string && c == '\\') {
      const int next = ReadChar();
      if (next < 0) ThrowRuntimeError(ctx_, kMalformed);
      AppendText(static_cast<char>(next));
      continue;
    }
    if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return;
    }
  }
}

void Type1Reader::ReadRun() {
  for (;;) {
    const int c = ReadChar();
    if (c < 0) return;
    if (IsSpace(c) || IsDelimiter(c)) {
      PushBack(c);
      return;
    }
    AppendText(static_cast<char>(c));
  }
}

Type1TokenType Type1Reader::NextToken() {
  text_.Clear();
  int c;
  for (;;) {
    c = ReadChar();
    if (c < 0) {
      type_ = kType1EndOfData;
      text_.PushBack('\0');
      return type_;
    }
    if (IsSpace(c)) continue;
    if (c != '%') break;
    while (c >= 0 && c != '\n' && c != '\r') c = ReadChar();
  }
  if (c == '(' || c == '[' || c == '{' || c == '<') {
    AppendText(static_cast<char>(c));
    const char close = c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : '>';
    ReadBracketed(static_cast<char>(c), close);
    if (c == '(') {
      type_ = kType1String;
    } else if (c == '[') {
      type_ = kType1Array;
    } else if (c == '{') {
      type_ = kType1Procedure;
    } else {
      type_ = text_.Size() >= 2 && text_[1] == '<'   ? kType1Dictionary
              : text_.Size() >= 2 && text_[1] == '~' ? kType1Ascii85String
                                                     : kType1HexString;
    }
  } else if (c == '/') {
    ReadRun();
    type_ = kType1LiteralName;
  } else {
    bool number = IsDigit(c);
    if (!number && (c == '+' || c == '-' || c == '.')) {
      const int next = ReadChar();
      PushBack(next);
      number = IsDigit(next);
    }
    AppendText(static_cast<char>(c));
    if (number) {
      bool real = c == '.';
      for (;;) {
        const int d = ReadChar();
        if (!IsNumberChar(d)) {
          PushBack(d);
          break;
        }
        real = real || d == '.';
        AppendText(static_cast<char>(d));
      }
      type_ = real ? kType1Real : kType1Integer;
    } else {
      // A stray closing bracket (or ")" ">") leaves an empty run.
      if (IsDelimiter(c) || IsSpace(c)) ThrowRuntimeError(ctx_, kMalformed);
      ReadRun();
      type_ = kType1ExecutableName;
    }
  }
  text_.PushBack('\0');
  return type_;
}

const uint8_t* Type1Reader::ReadBinaryString(Arena& arena, uint32_t n, int32_t len_iv, uint32_t& stored) {
  const uint32_t skip = len_iv < 0 ? 0 : static_cast<uint32_t>(len_iv);
  stored = n > skip ? n - skip : 0;
  uint8_t* out = static_cast<uint8_t*>(arena.Allocate(size_t{stored} + 8));
  std::memset(out + stored, 0, 8);
  uint16_t key = kCharstringKey;
  for (uint32_t i = 0; i < n; ++i) {
    const int c = ReadChar();
    if (c < 0) ThrowRuntimeError(ctx_, kMalformed);
    if (len_iv < 0) {
      out[i] = static_cast<uint8_t>(c);
      continue;
    }
    const uint8_t plain = Type1Decrypt(static_cast<uint8_t>(c), key);
    if (i >= skip) out[i - skip] = plain;
  }
  return out;
}

}  // namespace scryva
