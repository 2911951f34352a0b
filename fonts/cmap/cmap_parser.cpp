#include "fonts/cmap/cmap_parser.h"

#include <string_view>

#include "fonts/cmap/cmap.h"
#include "fonts/cmap/packed_cmap.h"
#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/token_handlers.h"
#include "pdf/objects/value_syntax_rules.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"

namespace scryva {
namespace {

CMapParser& ParserOf(TokenConsumer& consumer) { return static_cast<CMapParser&>(consumer); }

[[noreturn]] void Malformed(TokenConsumer& consumer) {
  ThrowRuntimeError(consumer.Context(), kMalformed);
}

// A source code: its bytes read big-endian, 1 to 4 of them.
struct SourceCode {
  uint32_t value = 0;
  int bytes = 0;
};

const PdfString& StringOperand(TokenConsumer& consumer, const PdfValue& value) {
  if (value.type != kValueString) Malformed(consumer);
  return *value.payload.string;
}

uint32_t ReadCode(const PdfString& string, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | string.Bytes()[i];
  return value;
}

SourceCode CodeOf(TokenConsumer& consumer, const PdfValue& value) {
  const PdfString& string = StringOperand(consumer, value);
  if (string.length < 1 || string.length > 4) Malformed(consumer);
  return SourceCode{ReadCode(string, string.length), string.length};
}

// A pair's codes are read with the shorter of the two lengths.
void RangeOf(TokenConsumer& consumer, const PdfValue& low_value, const PdfValue& high_value,
             SourceCode& low, SourceCode& high) {
  const PdfString& low_string = StringOperand(consumer, low_value);
  const PdfString& high_string = StringOperand(consumer, high_value);
  const int bytes = low_string.length < high_string.length ? low_string.length : high_string.length;
  if (bytes < 1 || bytes > 4) Malformed(consumer);
  low = SourceCode{ReadCode(low_string, bytes), bytes};
  high = SourceCode{ReadCode(high_string, bytes), bytes};
}

bool DoNothing(TokenConsumer& /*consumer*/) { return true; }

bool Def(TokenConsumer& consumer) {
  OperandStack& stack = consumer.Stack();
  if (stack.Count() >= 2) {
    const PdfValue value = stack.Top();
    stack.Pop();
    const PdfValue& key = stack.Top();
    if (key.type == kValueName && key.payload.name->Text() == "WMode") {
      if (value.type != kValueInteger) Malformed(consumer);
      ParserOf(consumer).Target().SetVertical(value.payload.integer == 1);
    }
  }
  ParserOf(consumer).ClearOperands();
  return true;
}

bool PopOne(TokenConsumer& consumer) {
  consumer.Stack().Pop();
  return true;
}

bool PopTwo(TokenConsumer& consumer) {
  consumer.Stack().Pop();
  consumer.Stack().Pop();
  return true;
}

bool End(TokenConsumer& consumer) {
  ParserOf(consumer).ClearOperands();
  return true;
}

bool UseCMap(TokenConsumer& consumer) {
  CMapParser& parser = ParserOf(consumer);
  const Operand name = TopOperandAsName(consumer.Stack());
  const std::string_view text = name.value->payload.name->Text();
  const PackedCMap packed = FindPackedCMap(kAnyCollection, text);
  // An unknown name gives an empty text, whose first read fails.
  if (packed.data == nullptr) Malformed(consumer);
  consumer.Stack().Pop();
  CMapParser nested(consumer.Context(), MakePackedCMapProvider(consumer.Context(), packed),
                    parser.Target());
  nested.Run();
  return true;
}

template <CMapBlockKind kKind>
bool BeginBlock(TokenConsumer& consumer) {
  const int32_t count = PopOperandInt(consumer.Stack());
  ParserOf(consumer).Begin(kKind, count);
  return true;
}

bool EndCodespaceRange(TokenConsumer& consumer) {
  CMapParser& parser = ParserOf(consumer);
  ChunkedSequence<PdfValue>& values = consumer.Stack().Values();
  if (values.Count() % 2 != 0) Malformed(consumer);
  for (auto it = values.begin(); it != values.end();) {
    const PdfValue& low_value = *it++;
    const PdfValue& high_value = *it++;
    SourceCode low;
    SourceCode high;
    RangeOf(consumer, low_value, high_value, low, high);
    if (low.value > high.value) Malformed(consumer);
    parser.Target().AddCodespaceRange(low.value, high.value, low.bytes);
  }
  parser.EndBlock();
  return true;
}

bool EndBfChar(TokenConsumer& consumer) {
  CMapParser& parser = ParserOf(consumer);
  CMap& cmap = parser.Target();
  ChunkedSequence<PdfValue>& values = consumer.Stack().Values();
  if (values.Count() % 2 != 0) Malformed(consumer);
  for (auto it = values.begin(); it != values.end();) {
    const PdfValue& source = *it++;
    const PdfValue& destination = *it++;
    const SourceCode code = CodeOf(consumer, source);
    const PdfString& string = StringOperand(consumer, destination);
    cmap.WalkBox(code.value, code.value, code.bytes, [&](CMapEntry& entry, uint32_t) {
      cmap.StoreDestination(entry, string.Bytes(), static_cast<size_t>(string.length), 0);
    });
  }
  parser.EndBlock();
  return true;
}

// endcidchar and endnotdefchar: the announced number of {code, CID} pairs, from the top.
bool EndCidChar(TokenConsumer& consumer) {
  CMapParser& parser = ParserOf(consumer);
  CMap& cmap = parser.Target();
  OperandStack& stack = consumer.Stack();
  for (int64_t i = 0; i < parser.AnnouncedCount(); ++i) {
    const uint32_t cid = static_cast<uint32_t>(PopOperandInt(stack));
    const SourceCode code = CodeOf(consumer, stack.Top());
    cmap.WalkBox(code.value, code.value, code.bytes,
                 [&](CMapEntry& entry, uint32_t) { CMap::StoreSingle(entry, cid); });
    stack.Pop();
  }
  parser.EndBlock();
  return true;
}

// endbfrange and endcidrange: the destination's type decides what the codes get.
bool EndRange(TokenConsumer& consumer) {
  CMapParser& parser = ParserOf(consumer);
  CMap& cmap = parser.Target();
  ChunkedSequence<PdfValue>& values = consumer.Stack().Values();
  if (values.Count() % 3 != 0) Malformed(consumer);
  for (auto it = values.begin(); it != values.end();) {
    const PdfValue& low_value = *it++;
    const PdfValue& high_value = *it++;
    const PdfValue& destination = *it++;
    SourceCode low;
    SourceCode high;
    RangeOf(consumer, low_value, high_value, low, high);
    switch (destination.type) {
      case kValueInteger: {
        const uint32_t first = static_cast<uint32_t>(destination.payload.integer);
        cmap.WalkBox(low.value, high.value, low.bytes, [&](CMapEntry& entry, uint32_t offset) {
          CMap::StoreSingle(entry, first + offset);
        });
        break;
      }
      case kValueString: {
        const PdfString& string = *destination.payload.string;
        cmap.WalkBox(low.value, high.value, low.bytes, [&](CMapEntry& entry, uint32_t offset) {
          cmap.StoreDestination(entry, string.Bytes(), static_cast<size_t>(string.length),
                                offset);
        });
        break;
      }
      case kValueArray: {
        const PdfValueList& elements = destination.payload.container->values;
        const PdfValue* element = elements.begin();
        bool open = true;
        cmap.WalkBox(low.value, high.value, low.bytes, [&](CMapEntry& entry, uint32_t) {
          if (!open || element == elements.end() || element->type != kValueString) {
            open = false;
            return;
          }
          const PdfString& string = *element->payload.string;
          cmap.StoreDestination(entry, string.Bytes(), static_cast<size_t>(string.length), 0);
          ++element;
        });
        break;
      }
      default:
        break;
    }
  }
  parser.EndBlock();
  return true;
}

bool EndNotdefRange(TokenConsumer& consumer) {
  CMapParser& parser = ParserOf(consumer);
  CMap& cmap = parser.Target();
  OperandStack& stack = consumer.Stack();
  for (int64_t i = 0; i < parser.AnnouncedCount(); ++i) {
    const uint32_t cid = static_cast<uint32_t>(PopOperandInt(stack));
    const PdfValue high_value = stack.Top();
    stack.Pop();
    SourceCode low;
    SourceCode high;
    RangeOf(consumer, stack.Top(), high_value, low, high);
    cmap.WalkBox(low.value, high.value, low.bytes,
                 [&](CMapEntry& entry, uint32_t) { CMap::StoreSingle(entry, cid); });
    stack.Pop();
  }
  parser.EndBlock();
  return true;
}

constexpr TrieRule kCMapKeywordRules[] = {
    KeywordRule("begin", DoNothing),
    KeywordRule("begincmap", DoNothing),
    KeywordRule("endcmap", DoNothing),
    KeywordRule("currentdict", DoNothing),
    KeywordRule("pop", DoNothing),
    KeywordRule("CIDSystemInfo", DoNothing),
    KeywordRule("CMapName", DoNothing),
    KeywordRule("def", Def),
    KeywordRule("dict", PopOne),
    KeywordRule("dup", PopOne),
    KeywordRule("defineresource", PopOne),
    KeywordRule("findresource", PopTwo),
    KeywordRule("end", End),
    KeywordRule("usecmap", UseCMap),
    KeywordRule("begincodespacerange", BeginBlock<CMapBlockKind::kCodespaceRange>),
    KeywordRule("beginbfchar", BeginBlock<CMapBlockKind::kBfChar>),
    KeywordRule("beginbfrange", BeginBlock<CMapBlockKind::kBfRange>),
    KeywordRule("begincidchar", BeginBlock<CMapBlockKind::kCidChar>),
    KeywordRule("begincidrange", BeginBlock<CMapBlockKind::kCidRange>),
    KeywordRule("beginnotdefchar", BeginBlock<CMapBlockKind::kNotdefChar>),
    KeywordRule("beginnotdefrange", BeginBlock<CMapBlockKind::kNotdefRange>),
    KeywordRule("endcodespacerange", EndCodespaceRange),
    KeywordRule("endbfchar", EndBfChar),
    KeywordRule("endcidchar", EndCidChar),
    KeywordRule("endnotdefchar", EndCidChar),
    KeywordRule("endbfrange", EndRange),
    KeywordRule("endcidrange", EndRange),
    KeywordRule("endnotdefrange", EndNotdefRange),
};

constexpr auto kCMapRules = JoinTrieRules(kValueSyntaxRules, kCMapKeywordRules);
constexpr auto kCMapTrie = BuildKeywordTrie<MeasureKeywordTrie(kCMapRules.rules)>(kCMapRules.rules);

}  // namespace

CMapParser::CMapParser(EngineContext& ctx, ProviderHandle text, CMap& cmap)
    : ContentTokenConsumer(ctx, kCMapTrie.View()),
      cmap_(cmap),
      text_(std::move(text)),
      spine_arena_(ctx, 4096, 1024),
      value_arena_(ctx, 4096, 1024),
      values_(spine_arena_, 10),
      stack_(values_, value_arena_) {}

void CMapParser::Run() {
  CheckStackDepth(Context());
  ResetStream(std::move(text_), 0);
  Scan(stack_);
}

void CMapParser::ClearOperands() {
  stack_.Clear();
  value_arena_.Clear();
}

bool CMapParser::OnUnknown(bool /*at_end*/) {
  Stream().SkipUntilClass(kCharacterClasses, kClassTokenEnd);
  ClearOperands();
  return true;
}

}  // namespace scryva
