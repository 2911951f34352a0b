#include "content/display_list/display_list_text.h"

#include <cinttypes>
#include <cstdio>

#include "content/marked/marked_content_op.h"

namespace scryva {
namespace {

// The opcodes whose operators go through the recent-operator cache.
bool IsLookedUp(uint8_t opcode) {
  switch (opcode) {
    case kOpRecordedObject:
    case kOpSaveState:
    case kOpRestoreState:
    case kOpEndMarkedContent:
    case kOpPaintPath:
    case kOpClipPathRun:
    case kOpForm:
    case kOpBeginText:
    case kOpEndText:
    case kOpNextLine:
      return false;
    default:
      return opcode < kOpFirstRepeat;
  }
}

std::string QuoteBytes(const uint8_t* bytes, size_t length) {
  bool printable = true;
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] < 32 || bytes[i] > 126) printable = false;
  }
  std::string text;
  if (printable) {
    text += '(';
    for (size_t i = 0; i < length; ++i) {
      const char c = static_cast<char>(bytes[i]);
      if (c == '(' || c == ')' || c == '\\') text += '\\';
      text += c;
    }
    return text + ')';
  }
  static const char kHex[] = "0123456789ABCDEF";
  text += '<';
  for (size_t i = 0; i < length; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text + '>';
}

const char* const kOperatorNames[kOpFirstRepeat] = {
    "",   "q",  "Q",  "EMC", "cm", "w",  "J",  "j",  "M",  "d",  "i",  "gs",
    "",   "",   "Do", "Do",  "sh", "ri", "",   "",   "",   "",   "",   "BT",
    "ET", "Tc", "Tw", "Tz",  "TL", "Tf", "Tr", "Ts", "Td", "TD", "Tm", "T*",
};

}  // namespace

std::string FormatFixed(Fixed value) {
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<int64_t>(value) : static_cast<uint64_t>(value);
  const uint64_t whole = magnitude >> 16;
  // Five digits, truncated, then trailing zeros dropped.
  uint64_t fraction = ((magnitude & 0xFFFF) * 100000) >> 16;
  char buffer[48];
  int length = std::snprintf(buffer, sizeof buffer, "%s%" PRIu64, negative ? "-" : "", whole);
  if (fraction != 0) {
    int digits = 5;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    std::snprintf(buffer + length, sizeof buffer - static_cast<size_t>(length), ".%0*" PRIu64,
                  digits, fraction);
  }
  return buffer;
}

DisplayListText::DisplayListText(DisplayList& list)
    : list_(list),
      opcode_(list.Opcodes().begin()),
      bytes_(list.OperandBytes().begin()),
      words_(list.Words().begin()),
      points_(list.Points().begin()),
      cache_(list.Context()) {}

uint8_t DisplayListText::NextByte() { return *bytes_++; }
uint32_t DisplayListText::NextWord() { return *words_++; }

std::string DisplayListText::NextName() {
  const uint8_t length = NextByte();
  std::string name = "/";
  for (uint8_t i = 0; i < length; ++i) name += static_cast<char>(NextByte());
  return name;
}

std::string DisplayListText::NextNumbers(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += FormatFixed(static_cast<Fixed>(NextWord()));
    text += ' ';
  }
  return text;
}

bool DisplayListText::Next(std::string& line) {
  if (opcodes_read_ >= list_.Opcodes().Count()) return false;
  uint8_t opcode = *opcode_++;
  ++opcodes_read_;
  line.clear();
  if (opcode >= kOpFirstRepeat) {
    const int entry = opcode - kOpFirstRepeat;
    cache_.Touch(entry);
    const ChunkedIterator<uint8_t> live_bytes = bytes_;
    live_words_ = words_;
    bytes_ = cache_.BytesOf(entry);
    words_ = cache_.WordsOf(entry);
    Describe(cache_.OpcodeOf(entry), true, line);
    bytes_ = live_bytes;
    words_ = live_words_;
    line += "  % repeat " + std::to_string(entry);
    return true;
  }
  if (IsLookedUp(opcode)) cache_.Insert(opcode, bytes_, words_);
  Describe(opcode, false, line);
  return true;
}

void DisplayListText::Describe(uint8_t opcode, bool repeat, std::string& line) {
  switch (opcode) {
    case kOpRecordedObject:
      DescribeObject(NextWord(), line);
      return;
    case kOpSaveState:
    case kOpRestoreState:
    case kOpEndMarkedContent:
    case kOpBeginText:
    case kOpEndText:
    case kOpNextLine:
      break;
    case kOpConcatMatrix:
    case kOpTextMatrix:
      line += NextNumbers(4);
      // A repeat's e f follow in the live stream.
      if (repeat) {
        words_ = live_words_;
        line += NextNumbers(2);
        live_words_ = words_;
      } else {
        line += NextNumbers(2);
      }
      break;
    case kOpLineWidth:
    case kOpMiterLimit:
    case kOpFlatness:
    case kOpCharSpacing:
    case kOpWordSpacing:
    case kOpHorizontalScaling:
    case kOpLeading:
    case kOpTextRise:
      line += NextNumbers(1);
      break;
    case kOpLineCap:
    case kOpLineJoin:
    case kOpRenderingIntent:
    case kOpTextRenderMode:
      line += std::to_string(NextByte()) + ' ';
      break;
    case kOpDash: {
      const uint32_t phase = NextWord();
      const uint32_t count = NextWord();
      line += "[";
      for (uint32_t i = 0; i < count; ++i) {
        line += (i == 0 ? "" : " ") + FormatFixed(static_cast<Fixed>(NextWord()));
      }
      line += "] " + FormatFixed(static_cast<Fixed>(phase)) + ' ';
      break;
    }
    case kOpExtGState:
      line += "#" + std::to_string(NextWord()) + ' ';
      break;
    case kOpPaintPath:
      DescribePath(line);
      return;
    case kOpClipPathRun:
      DescribeClipPathRun(line);
      return;
    case kOpForm:
      line += NextName() + ' ';
      line += "matrix [" + NextNumbers(6);
      line.back() = ']';
      line += " bbox [" + NextNumbers(4);
      line.back() = ']';
      line += " Do";
      return;
    case kOpImage:
    case kOpShading:
    case kOpFont:
      line += NextName() + ' ';
      if (opcode == kOpFont) line += NextNumbers(1);
      break;
    case kOpColorSpace: {
      const bool stroke = NextByte() != 0;
      line += NextName() + (stroke ? " CS" : " cs");
      return;
    }
    case kOpGray:
    case kOpRgb:
    case kOpCmyk: {
      const bool stroke = NextByte() != 0;
      const int count = opcode == kOpGray ? 1 : opcode == kOpRgb ? 3 : 4;
      static const char* const kNames[3][2] = {{"g", "G"}, {"rg", "RG"}, {"k", "K"}};
      line += NextNumbers(count) + kNames[opcode - kOpGray][stroke ? 1 : 0];
      return;
    }
    case kOpColor: {
      const uint8_t flags = NextByte();
      std::string name;
      if ((flags & kColorPatternFlag) != 0) name = NextName() + ' ';
      const uint8_t count = NextByte();
      line += NextNumbers(count) + name;
      const bool stroke = (flags & kColorStrokeFlag) != 0;
      line += (flags & kColorPatternFlag) != 0 ? (stroke ? "SCN" : "scn") : (stroke ? "SC" : "sc");
      return;
    }
    case kOpMoveText:
    case kOpMoveTextSetLeading:
      line += NextNumbers(2);
      break;
    default:
      line += "op" + std::to_string(opcode);
      return;
  }
  line += kOperatorNames[opcode];
}

void DisplayListText::DescribePath(std::string& line) {
  const PathWord word = DecodePathWord(NextWord());
  std::string box;
  if (word.new_box) {
    box = "box [" + NextNumbers(4);
    box.back() = ']';
  } else {
    box = "box widened";
  }
  ++path_paints_;
  last_path_by_position_ = word.by_position;
  const size_t start = line.size();
  if (word.by_position) {
    uint64_t position = word.count_or_position;
    if (word.long_position) {
      position = static_cast<uint64_t>(NextWord()) << 32;
      position |= NextWord();
    }
    line += "path at " + std::to_string(position);
  } else {
    static const char* const kKinds[4] = {"m", "l", "c", "h"};
    for (uint32_t i = 0; i < word.count_or_position; ++i, ++points_) {
      const int kind = PackedPointKind(*points_);
      if (i != 0) line += ' ';
      if (kind != kPointClose) {
        line += FormatFixed(PackedPointX(*points_)) + ' ' + FormatFixed(PackedPointY(*points_)) + ' ';
      }
      line += kKinds[kind];
    }
    if (word.count_or_position == 0) line += "(no points)";
  }
  static const char* const kFills[3] = {"nonzero", "evenodd", "none"};
  line += word.stroke ? " stroke" : "";
  line += std::string(" fill ") + kFills[word.fill_rule < 3 ? word.fill_rule : 2];
  if (word.clip_rule != 2) line += word.clip_rule == 0 ? " clip W" : " clip W*";
  last_path_ = line.substr(start);
  line += ' ' + box;
}

void DisplayListText::DescribeClipPathRun(std::string& line) {
  const uint32_t word = NextWord();
  const uint32_t count = word & kMaxClipPathRun;
  std::string box = "box widened";
  if (((word >> 24) & kPathWordNewBox) != 0) {
    box = "box [" + NextNumbers(4);
    box.back() = ']';
  }
  // The run stands for `count` records of the path before it, and reads as them: a stored
  // path begins a box each time, one by position each time the path count reaches a
  // multiple of kPathsPerBox (with the box the run records).
  for (uint32_t i = 0; i < count; ++i, ++path_paints_) {
    if (i != 0) line += '\n';
    const bool new_box = !last_path_by_position_ || path_paints_ % kPathsPerBox == 0;
    line += last_path_ + ' ' + (new_box ? box : std::string("box widened"));
  }
}

void DisplayListText::DescribeObject(uint32_t index, std::string& line) {
  RecordedOperator* object = list_.Objects().At(index);
  switch (object->Kind()) {
    case kRecordedTextShow:
    case kRecordedQuoteShow: {
      auto* show = static_cast<TextShowOp*>(object);
      if (object->Kind() == kRecordedQuoteShow) {
        auto* quote = static_cast<QuoteShowOp*>(object);
        line += FormatFixed(quote->WordSpacing()) + ' ' + FormatFixed(quote->CharSpacing()) + ' ' +
                QuoteBytes(show->Bytes(), show->Length()) + " \"";
      } else {
        line += QuoteBytes(show->Bytes(), show->Length()) + (show->NewLine() ? " '" : " Tj");
      }
      return;
    }
    case kRecordedTextArray: {
      auto* array = static_cast<TextArrayOp*>(object);
      line += '[';
      bool first = true;
      for (const TextArrayElement element : array->Array()) {
        if (!first) line += ' ';
        first = false;
        line += element.type == TextArrayElement::kString
                    ? QuoteBytes(element.bytes, element.length)
                    : FormatFixed(element.number);
      }
      line += "] TJ";
      return;
    }
    case kRecordedMarkedContent: {
      auto* marked = static_cast<MarkedContentOp*>(object);
      if (!marked->mcid_present) {
        line += "BMC";
        return;
      }
      line += "BDC mcid " + std::to_string(marked->mcid) + " structparents " +
              std::to_string(marked->struct_parents);
      return;
    }
    case kRecordedInlineImage:
      line += "BI";
      return;
  }
}

}  // namespace scryva
