#include "pdf/objects/token_handlers.h"

#include <cstring>
#include <string_view>

#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"
#include "pdf/objects/name_interner.h"
#include "pdf/objects/token_consumer.h"
#include "runtime/byte_string.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

[[noreturn]] void Malformed(TokenConsumer& consumer) {
  ThrowRuntimeError(consumer.Context(), kMalformed);
}

bool IsHexDigit(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
         (byte >= 'a' && byte <= 'f');
}

int HexValue(uint8_t byte) {
  if (byte <= '9') return byte - '0';
  if (byte <= 'F') return byte - 'A' + 10;
  return byte - 'a' + 10;
}

// Decrypts a string's bytes in place when the scan has a cipher for strings.
void DecryptString(TokenConsumer& consumer, PdfString& string) {
  std::optional<Rc4> cipher = consumer.StringCipher();
  if (cipher && string.length > 0) {
    cipher->Crypt({string.MutableBytes(), static_cast<size_t>(string.length)});
  }
}

// The checked top two values as integers: {below, top}.
struct IntegerPair {
  int32_t below;
  int32_t top;
};
IntegerPair TopTwoIntegers(TokenConsumer& consumer) {
  ChunkedSequence<PdfValue>& values = consumer.Stack().Values();
  if (values.Count() < 2) Malformed(consumer);
  auto top = std::prev(values.end());
  auto below = std::prev(top);
  if (top->type != kValueInteger || below->type != kValueInteger) Malformed(consumer);
  return {below->payload.integer, top->payload.integer};
}

// 2^32 / 10^k without its fraction: FixedMul of k fraction digits with it gives their value
// as a 16.16 fraction, truncated.
constexpr Fixed kFractionScale[6] = {0, 429496729, 42949672, 4294967, 429496, 42949};
constexpr size_t kFractionDigits = 5;

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// 16.16 of a real's whole part and its first fraction digits, as every number reader takes
// it: beyond 32767 it saturates, and digits past the fifth add nothing a 16.16 fraction
// holds.
Fixed RealValue(uint32_t whole, Fixed fraction_digits, size_t fraction_count) {
  if (whole > 32767) return kFixedMax;
  Fixed value = static_cast<Fixed>(whole << 16);
  if (fraction_count > 0) value += FixedMul(fraction_digits, kFractionScale[fraction_count]);
  return value;
}

// Nearly every number of a content stream is short and lies wholly in the window: a sign,
// at most nine digits, perhaps a point and a fraction, then white space or a delimiter. Such
// a token is read here in one pass over the bytes, without making it contiguous first; false
// (nothing consumed) leaves anything else, a token reaching the window's end included, to
// the general reading.
bool ReadShortNumber(InputStream& stream, OperandStack& stack) {
  const ByteSpan window = stream.Window();
  const uint8_t* p = window.data;
  const uint8_t* const end = p + window.size;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const uint8_t* const digits = p;
  uint32_t whole = 0;
  while (p < end && IsDigit(*p) && p - digits < 9) whole = whole * 10 + (*p++ - '0');
  if (p == end) return false;
  if (*p != '.') {
    if ((kCharacterClasses[*p] & kClassTokenEnd) == 0) return false;
    const int32_t value = static_cast<int32_t>(whole);
    stack.PushInteger(negative ? -value : value);
  } else {
    const uint8_t* const fraction = ++p;
    Fixed fraction_digits = 0;
    for (; p < end && IsDigit(*p); ++p) {
      if (static_cast<size_t>(p - fraction) < kFractionDigits) {
        fraction_digits = fraction_digits * 10 + (*p - '0');
      }
    }
    if (p == end || (kCharacterClasses[*p] & kClassTokenEnd) == 0) return false;
    const size_t counted = static_cast<size_t>(p - fraction);
    const Fixed value =
        RealValue(whole, fraction_digits, counted < kFractionDigits ? counted : kFractionDigits);
    stack.PushReal(negative ? -value : value);
  }
  stream.Advance(static_cast<uint64_t>(p - window.data));
  return true;
}

}  // namespace

bool SkipByteAndContinue(TokenConsumer& consumer) {
  consumer.Stream().Advance(1);
  return true;
}

bool SkipWhitespaceRun(TokenConsumer& consumer) {
  InputStream& stream = consumer.Stream();
  stream.Advance(1);
  // Mostly one blank between tokens: the run is looked for only when a second one follows.
  if (stream.EnsureData(false) &&
      (kCharacterClasses[stream.CurrentByte()] & kClassWhitespace) != 0) {
    stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
  }
  return true;
}

bool SkipTwoBytesAndContinue(TokenConsumer& consumer) {
  consumer.Stream().Advance(2);
  return true;
}

bool SkipByteAndStop(TokenConsumer& consumer) {
  consumer.Stream().Advance(1);
  return false;
}

bool RejectToken(TokenConsumer& consumer) { Malformed(consumer); }

bool SkipCommentToken(TokenConsumer& consumer) {
  consumer.Stream().SkipLine();
  return true;
}

bool DropObjectHeader(TokenConsumer& consumer) {
  TopTwoIntegers(consumer);
  consumer.Stack().Pop();
  consumer.Stack().Pop();
  return true;
}

bool PushReferenceFromOperands(TokenConsumer& consumer) {
  const IntegerPair pair = TopTwoIntegers(consumer);
  OperandStack& stack = consumer.Stack();
  stack.Pop();
  stack.Pop();
  stack.PushReference(pair.below, pair.top);
  return true;
}

bool PushTrueToken(TokenConsumer& consumer) {
  consumer.Stack().PushBoolean(true);
  return consumer.ContinueFlag();
}

bool PushFalseToken(TokenConsumer& consumer) {
  consumer.Stack().PushBoolean(false);
  return consumer.ContinueFlag();
}

bool PushNullToken(TokenConsumer& consumer) {
  consumer.Stack().PushNull();
  return consumer.ContinueFlag();
}

bool IgnoreKeyword(TokenConsumer& /*consumer*/) { return true; }

bool SkipByteAfterKeyword(TokenConsumer& consumer) {
  consumer.Stream().Advance(1);
  return true;
}

bool StrayDelimiterToken(TokenConsumer& consumer) { return consumer.OnStrayDelimiter(); }
bool GreaterThanToken(TokenConsumer& consumer) { return consumer.OnGreaterThan(); }
bool OpenArrayToken(TokenConsumer& consumer) { return consumer.OnOpenArray(); }
bool CloseArrayToken(TokenConsumer& consumer) { return consumer.OnCloseArray(); }
bool ImageDataKeyword(TokenConsumer& consumer) { return consumer.OnImageData(); }
bool ReferenceKeyword(TokenConsumer& consumer) { return consumer.OnReferenceKeyword(); }
bool EndObjKeyword(TokenConsumer& consumer) {
  return consumer.OnObjectKeyword(ObjectKeyword::kEndObj);
}
bool StreamKeyword(TokenConsumer& consumer) {
  return consumer.OnObjectKeyword(ObjectKeyword::kStream);
}

void ReadNumberToken(EngineContext& /*ctx*/, InputStream& stream, OperandStack& stack) {
  if (stream.EnsureData(false) && ReadShortNumber(stream, stack)) return;
  bool negative = false;
  if (stream.EnsureData(false) && (stream.CurrentByte() == '+' || stream.CurrentByte() == '-')) {
    negative = stream.CurrentByte() == '-';
    stream.Advance(1);
  }
  const ByteSpan digits = stream.PeekUntil(0, kCharacterClasses, kClassNotDigit);
  size_t leading = 0;
  while (digits.size - leading > 1 && digits.data[leading] == '0') ++leading;
  const char* significant = reinterpret_cast<const char*>(digits.data) + leading;
  const size_t significant_count = digits.size - leading;
  if (!DecimalFitsInt32(significant, significant_count)) {
    // Kept to 64 bits besides the saturated value: beyond that nothing needs it exactly.
    uint64_t magnitude = 0;
    for (size_t i = 0; i < significant_count; ++i) {
      const auto digit = static_cast<uint64_t>(significant[i] - '0');
      if (magnitude > (uint64_t{INT64_MAX} - digit) / 10) {
        magnitude = uint64_t{INT64_MAX};
        break;
      }
      magnitude = magnitude * 10 + digit;
    }
    const auto exact = static_cast<int64_t>(magnitude);
    stack.PushOverflowInteger(negative, negative ? -exact : exact);
    stream.SkipUntilClass(kCharacterClasses, kClassTokenEnd);
    return;
  }
  uint32_t whole = 0;
  for (size_t i = 0; i < significant_count; ++i) {
    whole = whole * 10 + static_cast<uint32_t>(significant[i] - '0');
  }
  stream.Advance(digits.size);
  if (!stream.EnsureData(false) || stream.CurrentByte() != '.') {
    const int32_t value = static_cast<int32_t>(whole);
    stack.PushInteger(negative ? -value : value);
  } else {
    stream.Advance(1);
    const ByteSpan fraction = stream.PeekUntil(0, kCharacterClasses, kClassNotDigit);
    const size_t k = fraction.size < kFractionDigits ? fraction.size : kFractionDigits;
    Fixed digits_value = 0;
    for (size_t i = 0; i < k; ++i) digits_value = digits_value * 10 + (fraction.data[i] - '0');
    const Fixed value = RealValue(whole, digits_value, k);
    stream.Advance(fraction.size);
    stack.PushReal(negative ? -value : value);
  }
  // The rest of the token (a second point and anything after it) is dropped.
  stream.SkipUntilClass(kCharacterClasses, kClassTokenEnd);
}

bool ReadNumberEntry(TokenConsumer& consumer) {
  ReadNumberToken(consumer.Context(), consumer.Stream(), consumer.Stack());
  return consumer.ContinueFlag();
}

int UnescapeStringChar(const uint8_t*& cursor, const uint8_t* end) {
  for (;;) {
    if (cursor >= end) return -1;
    uint8_t byte = *cursor++;
    if (byte == '\r') {
      if (cursor < end && *cursor == '\n') ++cursor;
      return '\n';
    }
    if (byte != '\\') return byte;
    if (cursor >= end) return -1;
    byte = *cursor++;
    switch (byte) {
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'b': return '\b';
      case 'f': return '\f';
      case '\n':
        continue;  // a line continuation
      case '\r':
        if (cursor < end && *cursor == '\n') ++cursor;
        continue;
      default:
        break;
    }
    if (byte >= '0' && byte <= '7') {
      int value = byte - '0';
      for (int more = 0; more < 2 && cursor < end && *cursor >= '0' && *cursor <= '7'; ++more) {
        value = value * 8 + (*cursor++ - '0');
      }
      return value & 0xFF;
    }
    return byte;
  }
}

bool ReadLiteralStringToken(TokenConsumer& consumer) {
  InputStream& stream = consumer.Stream();
  // Find the closing parenthesis, counting nested ones and stepping over escaped bytes, so
  // that the whole string is contiguous before it is decoded.
  size_t scanned = 1;
  int depth = 1;
  size_t close = 0;
  for (;;) {
    const size_t special = stream.PeekUntil(scanned, kCharacterClasses, kClassStringSpecial).size;
    const ByteSpan span = stream.Peek(special + 2);
    if (span.size <= special) Malformed(consumer);  // unterminated
    const uint8_t byte = span.data[special];
    if (byte == '\\') {
      if (span.size < special + 2) Malformed(consumer);
      scanned = special + 2;
    } else if (byte == '(') {
      ++depth;
      scanned = special + 1;
    } else if (--depth == 0) {
      close = special;
      break;
    } else {
      scanned = special + 1;
    }
  }
  const ByteSpan whole = stream.Peek(close + 1);
  PdfString* string = consumer.Stack().NewString(close - 1);
  const uint8_t* cursor = whole.data + 1;
  const uint8_t* end = whole.data + close;
  uint8_t* out = string->MutableBytes();
  int32_t length = 0;
  for (int c = UnescapeStringChar(cursor, end); c >= 0; c = UnescapeStringChar(cursor, end)) {
    out[length++] = static_cast<uint8_t>(c);
  }
  out[length] = 0;
  string->length = length;
  DecryptString(consumer, *string);
  consumer.Stack().PushValue(MakeStringValue(string));
  stream.Advance(close + 1);
  return consumer.ContinueFlag();
}

namespace {

// Decodes a name token's bytes after its "/" ("#xx" escapes resolved) into `out`, which has
// room for run.size - 1 bytes; answers their count.
int32_t DecodeNameBytes(const ByteSpan& run, uint8_t* out) {
  int32_t length = 0;
  for (size_t i = 1; i < run.size;) {
    const uint8_t byte = run.data[i++];
    if (byte != '#') {
      out[length++] = byte;
      continue;
    }
    int value = 0;
    for (int digits = 0; digits < 2 && i < run.size && IsHexDigit(run.data[i]); ++digits) {
      value = value * 16 + HexValue(run.data[i++]);
    }
    out[length++] = static_cast<uint8_t>(value);
  }
  return length;
}

// A short name through the stack's interner: the copy already on the arena when the
// interner holds one, else a new copy that the interner then holds.
const PdfName* InternName(OperandStack& stack, NameInterner& names, const ByteSpan& run) {
  uint8_t bytes[NameInterner::kMaxLength];
  const int32_t length = DecodeNameBytes(run, bytes);
  const std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  const PdfName*& slot = names.SlotFor(text);
  if (NameInterner::Holds(slot, text)) return slot;
  PdfName* name = stack.NewName(static_cast<size_t>(length));
  if (length != 0) std::memcpy(name->MutableBytes(), bytes, static_cast<size_t>(length));
  slot = name;
  return name;
}

}  // namespace

bool ReadNameToken(TokenConsumer& consumer) {
  InputStream& stream = consumer.Stream();
  OperandStack& stack = consumer.Stack();
  const ByteSpan run = stream.PeekUntil(1, kCharacterClasses, kClassTokenEnd);
  NameInterner* names = stack.Names();
  if (names != nullptr && run.size - 1 <= NameInterner::kMaxLength) {
    stack.PushValue(MakeNameValue(InternName(stack, *names, run)));
  } else {
    PdfName* name = stack.NewName(run.size - 1);
    const int32_t length = DecodeNameBytes(run, name->MutableBytes());
    name->MutableBytes()[length] = 0;
    name->length = length;
    stack.PushValue(MakeNameValue(name));
  }
  stream.Advance(run.size);
  return consumer.ContinueFlag();
}

bool ReadAngleToken(TokenConsumer& consumer) {
  InputStream& stream = consumer.Stream();
  stream.Advance(1);
  stream.EnsureData(true);
  const uint8_t byte = stream.CurrentByte();
  if (byte == '<') {
    stream.Advance(1);
    return consumer.OnOpenDictionary(false);
  }
  if (byte == '>' || (kCharacterClasses[byte] & kClassNotHex) == 0) {
    return ReadHexStringToken(consumer);
  }
  Malformed(consumer);
}

bool ReadHexStringToken(TokenConsumer& consumer) {
  InputStream& stream = consumer.Stream();
  const ByteSpan run = stream.PeekUntil(0, kCharacterClasses, kClassNotHex);
  PdfString* string = consumer.Stack().NewString(run.size / 2 + 1);
  uint8_t* out = string->MutableBytes();
  int32_t length = 0;
  int high = -1;
  for (size_t i = 0; i < run.size; ++i) {
    const uint8_t byte = run.data[i];
    if ((kCharacterClasses[byte] & kClassWhitespace) != 0) continue;
    if (high < 0) {
      high = HexValue(byte);
    } else {
      out[length++] = static_cast<uint8_t>(high << 4 | HexValue(byte));
      high = -1;
    }
  }
  // An odd last digit stands for its high half.
  if (high >= 0) out[length++] = static_cast<uint8_t>(high << 4);
  out[length] = 0;
  string->length = length;
  stream.Advance(run.size);
  // Whatever ends the digits must be the closing bracket: a stray byte, or the end of the
  // data, means the string (and the object around it) is damaged.
  if (!stream.EnsureData(false) || stream.CurrentByte() != '>') Malformed(consumer);
  stream.Advance(1);
  DecryptString(consumer, *string);
  consumer.Stack().PushValue(MakeStringValue(string));
  return consumer.ContinueFlag();
}

}  // namespace scryva
