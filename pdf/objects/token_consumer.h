#pragma once
// The scanner of PDF syntax and the consumers that give its tokens their meaning.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pdf/objects/keyword_trie.h"
#include "pdf/objects/operand_stack.h"
#include "pdf/security/rc4.h"

namespace scryva {

class EngineContext;
class InputStream;

// The keywords that end an object's syntax: "endobj" after its value, "stream" after a
// stream's dictionary.
enum class ObjectKeyword : uint8_t { kNone, kEndObj, kStream };

// Containers nested deeper than this are runtime code 4, on every task and whatever the
// stack's size, like a stack that is nearly used up. Real files nest a few levels (a page
// tree's dictionaries are indirect objects, each parsed on its own); 256 levels leave room
// for any of them while keeping the recursion far from the end of even the smallest task
// stack, and the bound also holds every later walk of a parsed value (deep copies,
// printing) to the same depth.
inline constexpr int kMaxNestingDepth = 256;

// One scan: a walk of a keyword trie over an input stream whose handlers push values onto
// a value stack or call the consumer's operations. The subclass decides what a delimiter or
// keyword means where it occurs: an array ends at "]", a dictionary at ">>", an inline
// image's dictionary at ID, an object body after one value.
//
// A consumer lives for one scan (nested consumers for one container each) and holds no
// values itself: everything parsed lives on the value stack and its arena.
//
// Every operation and handler answers true to continue the scan and false to end it.
class TokenConsumer {
 public:
  TokenConsumer(const TokenConsumer&) = delete;
  TokenConsumer& operator=(const TokenConsumer&) = delete;
  virtual ~TokenConsumer() = default;

  // The cipher for the next string token: a fresh state per string, or nothing.
  virtual std::optional<Rc4> StringCipher() { return std::nullopt; }
  // A token the trie does not know (`at_end` clear), or the end of the data with the
  // end-callback flag set (`at_end` set). Base: the scan ends.
  virtual bool OnUnknown(bool at_end);
  // ")", "{" or "}". Base: skipped.
  virtual bool OnStrayDelimiter();
  // "<<" (already consumed), or with `inline_image` set the dictionary of an inline image
  // after BI. Base: the dictionary is parsed and pushed.
  virtual bool OnOpenDictionary(bool inline_image);
  // ">" (not consumed). Base: it and the byte after it are skipped.
  virtual bool OnGreaterThan();
  // The keyword ID. Base: runtime code 2.
  virtual bool OnImageData();
  // "]" (not consumed). Base: as OnStrayDelimiter.
  virtual bool OnCloseArray() { return OnStrayDelimiter(); }
  // The keyword R. Base: as OnStrayDelimiter.
  virtual bool OnReferenceKeyword() { return OnStrayDelimiter(); }
  // The keyword endobj or stream, consumed. Base: endobj is skipped; stream is a token the
  // scan does not know (OnUnknown).
  virtual bool OnObjectKeyword(ObjectKeyword keyword);
  // True when the scan reads the values of an indirect object, where an array or a
  // dictionary left open at endobj or stream is closed there (writers that forget a ">>"
  // leave files that are otherwise sound). Content streams and inline images have no such
  // keywords. Base: false.
  virtual bool ClosesAtObjectKeywords() const { return false; }
  // "[" (not consumed): the array is parsed and pushed.
  bool OnOpenArray();

  EngineContext& Context() const { return ctx_; }
  InputStream& Stream() const { return *stream_; }
  OperandStack& Stack() const { return *stack_; }
  // What value handlers answer: false ends the scan after one value.
  bool ContinueFlag() const { return continue_flag_; }
  int64_t BasePosition() const { return base_position_; }
  uint32_t CallerWord() const { return caller_word_; }
  int Depth() const { return depth_; }
  // The keyword that ended this container's scan with the container still open; kNone
  // when its own end (or the end of the scan's value) ended it.
  ObjectKeyword ClosedBy() const { return closed_by_; }
  // Where a token at the stream's position lies for the scan's caller.
  int64_t ScanPosition() const;

 protected:
  TokenConsumer(EngineContext& ctx, KeywordTrieView trie, bool continue_flag, bool end_callback);

  void SetDepth(int depth) { depth_ = depth; }
  void SetClosedBy(ObjectKeyword keyword) { closed_by_ = keyword; }
  // After a nested container's scan, which `closed` ended (kNone: its own end). Its own end:
  // a dictionary takes a following stream keyword (in an indirect object only the outermost
  // one). A keyword: this scan, when it is a
  // container's, ends too; the outermost value is complete, and after stream it must be a
  // dictionary (runtime code 2 otherwise), which takes the keyword's end of line. Answers
  // whether the scan goes on.
  bool CloseAfterNested(ObjectKeyword closed, bool is_dictionary, int64_t* stream_position);

 private:
  friend void StartTokenScan(TokenConsumer& consumer, InputStream& stream, OperandStack& stack,
                             int64_t base_position, uint32_t caller_word);
  friend bool ScanKeywordTrie(TokenConsumer& consumer);

  EngineContext& ctx_;
  InputStream* stream_ = nullptr;
  OperandStack* stack_ = nullptr;
  int64_t base_position_ = 0;
  uint32_t caller_word_ = 0;
  bool continue_flag_;
  bool end_callback_;
  KeywordTrieView trie_;
  // Containers open around this scan.
  int depth_ = 0;
  ObjectKeyword closed_by_ = ObjectKeyword::kNone;
};

// Stores the scan's stream, stack, base position and caller word in the consumer and scans
// until a handler ends the scan or the data ends.
void StartTokenScan(TokenConsumer& consumer, InputStream& stream, OperandStack& stack,
                    int64_t base_position, uint32_t caller_word);
// Scans with the consumer's state until a step answers false. Each step charges the work
// budget, so that a long scan lets other tasks run.
void RunTokenScan(TokenConsumer& consumer);
// One step: one token, or the end of the data.
bool ScanKeywordTrie(TokenConsumer& consumer);
// After a dictionary: the keyword "stream" and its end of line. Answers the position of the
// first data byte (the scan's base position included), or 0 when no "stream" follows (only
// white space has then been consumed). Runtime code 2 for anything but blanks and an end of
// line after the keyword.
int64_t ExpectStreamKeyword(TokenConsumer& consumer);
// After the keyword "stream" (consumed): its end of line. Answers the position of the first
// data byte; runtime code 2 for anything but blanks and an end of line.
int64_t ExpectStreamLineEnd(TokenConsumer& consumer);

}  // namespace scryva
