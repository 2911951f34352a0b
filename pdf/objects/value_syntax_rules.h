#pragma once
// The part of a scanner's rules that every PDF syntax shares: white space, comments, the
// delimiters and the values (numbers, strings, names, arrays, dictionaries, true, false and
// null). The object, content and CMap tries join their own keywords after it.

#include "pdf/objects/keyword_trie.h"
#include "pdf/objects/token_handlers.h"

namespace scryva {

inline constexpr TrieRule kValueSyntaxRules[] = {
    ByteRule(0, 0, SkipWhitespaceRun),
    ByteRule('\t', '\n', SkipWhitespaceRun),
    ByteRule('\f', '\r', SkipWhitespaceRun),
    ByteRule(' ', ' ', SkipWhitespaceRun),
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
    KeywordRule("true", PushTrueToken),
    KeywordRule("false", PushFalseToken),
    KeywordRule("null", PushNullToken),
};

}  // namespace scryva
