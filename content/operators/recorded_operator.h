#pragma once
// The objects that a display list carries for operators whose operands do not fit its
// streams: text, marked content and inline images.

#include <cstddef>
#include <cstdint>

#include "content/operators/packed_text_array.h"
#include "runtime/fixed.h"

namespace scryva {

class Arena;

// What a recorded object is; the numbers are the ones the list's readers switch on.
enum RecordedOperatorKind : int32_t {
  kRecordedInlineImage = 37,
  kRecordedTextShow = 38,
  kRecordedTextArray = 39,
  kRecordedQuoteShow = 40,
  kRecordedMarkedContent = 41,
};

// Lives in the list's arena and dies with the list; the list's words refer to it by its
// index in the list's object table.
class RecordedOperator {
 public:
  RecordedOperator() = default;
  RecordedOperator(const RecordedOperator&) = delete;
  RecordedOperator& operator=(const RecordedOperator&) = delete;
  virtual ~RecordedOperator() = default;

  virtual RecordedOperatorKind Kind() const = 0;
};

// The bounds of a text-showing operator as its consumers learn them: a box, unknown until a
// consumer fills it in, and the text position after the operator. Consumers keep it across
// replays.
struct TextBoundsRecord {
  int32_t words[6] = {static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001),
                      0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
};

// Tj and ': the string's bytes as the lexer decoded them, copied into the list's arena.
class TextShowOp : public RecordedOperator {
 public:
  TextShowOp(const uint8_t* bytes, size_t length, bool new_line)
      : bytes_(bytes), length_(length), new_line_(new_line) {}
  RecordedOperatorKind Kind() const override { return kRecordedTextShow; }

  const uint8_t* Bytes() const { return bytes_; }
  size_t Length() const { return length_; }
  bool NewLine() const { return new_line_; }
  TextBoundsRecord& Bounds() { return bounds_; }

 private:
  const uint8_t* bytes_;
  size_t length_;
  bool new_line_;
  TextBoundsRecord bounds_;
};

// ": a ' with the word and character spacings it sets first.
class QuoteShowOp final : public TextShowOp {
 public:
  QuoteShowOp(const uint8_t* bytes, size_t length, Fixed word_spacing, Fixed char_spacing)
      : TextShowOp(bytes, length, true), word_spacing_(word_spacing), char_spacing_(char_spacing) {}
  RecordedOperatorKind Kind() const override { return kRecordedQuoteShow; }

  Fixed WordSpacing() const { return word_spacing_; }
  Fixed CharSpacing() const { return char_spacing_; }

 private:
  Fixed word_spacing_;
  Fixed char_spacing_;
};

// TJ: its elements packed into the list's arena.
class TextArrayOp final : public RecordedOperator {
 public:
  explicit TextArrayOp(const PackedTextArray& array) : array_(array) {}
  RecordedOperatorKind Kind() const override { return kRecordedTextArray; }

  const PackedTextArray& Array() const { return array_; }
  TextBoundsRecord& Bounds() { return bounds_; }

 private:
  PackedTextArray array_;
  TextBoundsRecord bounds_;
};

}  // namespace scryva
