#include "pdf/objects/token_consumer.h"

#include "pdf/io/character_classes.h"
#include "pdf/io/input_stream.h"
#include "pdf/objects/container_consumers.h"
#include "pdf/objects/object_syntax_trie.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/token_handlers.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// The work one token is charged: long scans yield to other tasks every hundred tokens.
constexpr int32_t kWorkPerToken = 10'000;
// Values per heap block of a container being parsed. The values are gathered apart and the
// container is built at its close with exactly their room, so that a page of thousands of
// small dictionaries holds no half-empty blocks.
constexpr size_t kGatheredBlockValues = 16;

// Guards a recursive descent into a container: the task's stack must have room, and the
// nesting must stay within its limit on every task alike.
void EnterContainer(TokenConsumer& consumer) {
  CheckStackDepth(consumer.Context());
  if (consumer.Depth() >= kMaxNestingDepth) {
    ThrowRuntimeError(consumer.Context(), kStackExhausted);
  }
}

}  // namespace

TokenConsumer::TokenConsumer(EngineContext& ctx, KeywordTrieView trie, bool continue_flag,
                             bool end_callback)
    : ctx_(ctx), continue_flag_(continue_flag), end_callback_(end_callback), trie_(trie) {}

int64_t TokenConsumer::ScanPosition() const {
  return base_position_ + static_cast<int64_t>(stream_->Position());
}

bool TokenConsumer::OnUnknown(bool /*at_end*/) { return false; }

bool TokenConsumer::OnStrayDelimiter() { return SkipByteAndContinue(*this); }

bool TokenConsumer::OnGreaterThan() { return SkipTwoBytesAndContinue(*this); }

bool TokenConsumer::OnImageData() { return RejectToken(*this); }

bool TokenConsumer::OnObjectKeyword(ObjectKeyword keyword) {
  return keyword == ObjectKeyword::kEndObj ? true : OnUnknown(false);
}

bool TokenConsumer::CloseAfterNested(ObjectKeyword closed, bool is_dictionary,
                                     int64_t* stream_position) {
  if (closed == ObjectKeyword::kNone) {
    // In an indirect object only the outermost dictionary can be a stream's: a stream
    // keyword after a nested one closes the containers around it instead.
    if (is_dictionary && (depth_ == 0 || !ClosesAtObjectKeywords())) {
      *stream_position = ExpectStreamKeyword(*this);
    }
    return continue_flag_;
  }
  // The keyword ends every container open around it: this scan is a container's too.
  if (depth_ > 0) {
    closed_by_ = closed;
    return false;
  }
  // The outermost value ends here; after stream it must be the stream's dictionary.
  if (closed == ObjectKeyword::kStream) {
    if (!is_dictionary) RejectToken(*this);
    *stream_position = ExpectStreamLineEnd(*this);
  }
  return continue_flag_;
}

bool TokenConsumer::OnOpenArray() {
  EnterContainer(*this);
  const int64_t position = ScanPosition();
  stream_->Advance(1);
  Arena& arena = stack_->ValueArena();
  ChunkedSequence<PdfValue> gathered(ctx_, kGatheredBlockValues);
  OperandStack contents(gathered, arena);
  contents.SetNameInterner(stack_->Names());
  ContainerContentsConsumer nested(*this, ContainerKind::kArray);
  StartTokenScan(nested, *stream_, contents, base_position_, caller_word_);
  PdfContainer* array = NewContainer(arena, gathered, position, caller_word_);
  stack_->PushValue(MakeContainerValue(kValueArray, array));
  int64_t no_stream = 0;
  return CloseAfterNested(nested.ClosedBy(), false, &no_stream);
}

bool TokenConsumer::OnOpenDictionary(bool inline_image) {
  EnterContainer(*this);
  // "<<" has been consumed; an inline image's dictionary starts where it is opened.
  const int64_t position = ScanPosition() - (inline_image ? 0 : 2);
  Arena& arena = stack_->ValueArena();
  ChunkedSequence<PdfValue> gathered(ctx_, kGatheredBlockValues);
  OperandStack contents(gathered, arena);
  contents.SetNameInterner(stack_->Names());
  ContainerContentsConsumer nested(
      *this, inline_image ? ContainerKind::kInlineImageDictionary : ContainerKind::kDictionary);
  StartTokenScan(nested, *stream_, contents, base_position_, caller_word_);
  PdfContainer* dictionary = NewContainer(arena, gathered, position, caller_word_);
  // The value is pushed before what follows is read: the stream keyword's checks may throw,
  // and the stack owns nothing that needs it anyway.
  stack_->PushValue(MakeContainerValue(kValueDictionary, dictionary));
  if (inline_image) return continue_flag_;
  return CloseAfterNested(nested.ClosedBy(), true, &dictionary->stream_position);
}

void StartTokenScan(TokenConsumer& consumer, InputStream& stream, OperandStack& stack,
                    int64_t base_position, uint32_t caller_word) {
  consumer.stream_ = &stream;
  consumer.stack_ = &stack;
  consumer.base_position_ = base_position;
  consumer.caller_word_ = caller_word;
  RunTokenScan(consumer);
}

void RunTokenScan(TokenConsumer& consumer) {
  EngineContext& ctx = consumer.Context();
  do {
    ChargeWorkBudget(ctx, kWorkPerToken);
  } while (ScanKeywordTrie(consumer));
}

bool ScanKeywordTrie(TokenConsumer& consumer) {
  InputStream& stream = *consumer.stream_;
  if (!stream.EnsureData(false)) {
    if (consumer.end_callback_) consumer.OnUnknown(true);
    return false;
  }
  const KeywordTrieView& trie = consumer.trie_;
  const TrieNode* node = &trie.nodes[0];
  uint8_t byte = stream.CurrentByte();
  for (;;) {
    const TrieEntry* entry = trie.Find(*node, byte);
    if (entry == nullptr) return consumer.OnUnknown(false);
    if (entry->handler != nullptr) return entry->handler(consumer);
    stream.Advance(1);
    node = &trie.nodes[entry->child];
    // The rest of the keyword must follow byte for byte; a keyword cut short by the end
    // of the data is malformed. A different byte is left for the unknown-token action.
    const char* suffix = trie.suffixes + node->suffix;
    for (uint16_t i = 0; i < node->suffix_length; ++i) {
      stream.EnsureData(true);
      if (stream.CurrentByte() != static_cast<uint8_t>(suffix[i])) {
        return consumer.OnUnknown(false);
      }
      stream.Advance(1);
    }
    if (!stream.EnsureData(false) ||
        (kCharacterClasses[stream.CurrentByte()] & kClassTokenEnd) != 0) {
      return node->handler != nullptr ? node->handler(consumer) : consumer.OnUnknown(false);
    }
    byte = stream.CurrentByte();
  }
}

int64_t ExpectStreamKeyword(TokenConsumer& consumer) {
  InputStream& stream = consumer.Stream();
  stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
  const ByteSpan keyword = stream.Peek(6);
  if (keyword.size < 6 || std::string_view(reinterpret_cast<const char*>(keyword.data), 6) !=
                              "stream") {
    return 0;
  }
  stream.Advance(6);
  return ExpectStreamLineEnd(consumer);
}

int64_t ExpectStreamLineEnd(TokenConsumer& consumer) {
  InputStream& stream = consumer.Stream();
  while (stream.EnsureData(true) && (stream.CurrentByte() == ' ' || stream.CurrentByte() == '\t')) {
    stream.Advance(1);
  }
  const uint8_t end = stream.CurrentByte();
  if (end == '\n') {
    stream.Advance(1);
  } else if (end == '\r') {
    stream.Advance(1);
    if (stream.EnsureData(false) && stream.CurrentByte() == '\n') stream.Advance(1);
  } else {
    ThrowRuntimeError(consumer.Context(), kMalformed);
  }
  return consumer.ScanPosition();
}

ContainerContentsConsumer::ContainerContentsConsumer(TokenConsumer& outer, ContainerKind kind)
    : TokenConsumer(outer.Context(), ObjectSyntaxTrie(), /*continue_flag=*/true,
                    /*end_callback=*/true),
      outer_(outer),
      kind_(kind) {
  SetDepth(outer.Depth() + 1);
}

std::optional<Rc4> ContainerContentsConsumer::StringCipher() {
  if (kind_ == ContainerKind::kInlineImageDictionary) return std::nullopt;
  return outer_.StringCipher();
}

bool ContainerContentsConsumer::OnUnknown(bool /*at_end*/) { return RejectToken(*this); }

bool ContainerContentsConsumer::OnStrayDelimiter() { return RejectToken(*this); }

bool ContainerContentsConsumer::OnGreaterThan() {
  if (kind_ != ContainerKind::kDictionary) return SkipTwoBytesAndContinue(*this);
  // ">>" ends the dictionary; a lone ">" is malformed.
  InputStream& stream = Stream();
  stream.Advance(1);
  if (!stream.EnsureData(false) || stream.CurrentByte() != '>') RejectToken(*this);
  stream.Advance(1);
  return false;
}

bool ContainerContentsConsumer::OnImageData() {
  if (kind_ == ContainerKind::kInlineImageDictionary) return false;
  return RejectToken(*this);
}

bool ContainerContentsConsumer::OnCloseArray() {
  if (kind_ == ContainerKind::kArray) return SkipByteAndStop(*this);
  return RejectToken(*this);
}

bool ContainerContentsConsumer::OnReferenceKeyword() { return PushReferenceFromOperands(*this); }

bool ContainerContentsConsumer::OnObjectKeyword(ObjectKeyword keyword) {
  if (!ClosesAtObjectKeywords()) return TokenConsumer::OnObjectKeyword(keyword);
  SetClosedBy(keyword);
  return false;
}

bool ContainerContentsConsumer::ClosesAtObjectKeywords() const {
  return kind_ != ContainerKind::kInlineImageDictionary && outer_.ClosesAtObjectKeywords();
}

}  // namespace scryva
