#include "pdf/objects/object_syntax_trie.h"

#include "pdf/objects/token_handlers.h"

namespace scryva {
namespace {

constexpr TrieRule kObjectSyntaxRules[] = {
    ByteRule(0, 0, SkipByteAndContinue),
    ByteRule('\t', '\n', SkipByteAndContinue),
    ByteRule('\f', '\r', SkipByteAndContinue),
    ByteRule(' ', ' ', SkipByteAndContinue),
    ByteRule('%', '%', SkipCommentToken),
    ByteRule('(', '(', ReadLiteralStringToken),
    ByteRule(')', ')', StrayDelimiterToken),
    ByteRule('{', '{', StrayDelimiterToken),
    ByteRule('}', '}', StrayDelimiterToken),
    ByteRule('+', '+', ReadNumberEntry),
    ByteRule('-', '.', ReadNumberEntry),
    ByteRule('0', '9', ReadNumberEntry),
    ByteRule('/', '/', ReadNameToken),
    ByteRule('<', '<', ReadAngleToken),
    ByteRule('>', '>', GreaterThanToken),
    ByteRule('[', '[', OpenArrayToken),
    ByteRule(']', ']', CloseArrayToken),
    KeywordRule("ID", ImageDataKeyword),
    KeywordRule("R", ReferenceKeyword),
    KeywordRule("true", PushTrueToken),
    KeywordRule("false", PushFalseToken),
    KeywordRule("null", PushNullToken),
    KeywordRule("obj", DropObjectHeader),
    KeywordRule("endobj", EndObjKeyword),
    KeywordRule("stream", StreamKeyword),
    KeywordRule("trailer", SkipByteAfterKeyword),
};

constexpr auto kObjectSyntaxTrie =
    BuildKeywordTrie<MeasureKeywordTrie(kObjectSyntaxRules)>(kObjectSyntaxRules);

}  // namespace

KeywordTrieView ObjectSyntaxTrie() { return kObjectSyntaxTrie.View(); }

}  // namespace scryva
