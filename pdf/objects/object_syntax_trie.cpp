#include "pdf/objects/object_syntax_trie.h"

#include "pdf/objects/token_handlers.h"
#include "pdf/objects/value_syntax_rules.h"

namespace scryva {
namespace {

constexpr TrieRule kObjectKeywordRules[] = {
    KeywordRule("ID", ImageDataKeyword),
    KeywordRule("R", ReferenceKeyword),
    KeywordRule("obj", DropObjectHeader),
    KeywordRule("endobj", EndObjKeyword),
    KeywordRule("stream", StreamKeyword),
    KeywordRule("trailer", SkipByteAfterKeyword),
};

constexpr auto kObjectSyntaxRules = JoinTrieRules(kValueSyntaxRules, kObjectKeywordRules);
constexpr auto kObjectSyntaxTrie =
    BuildKeywordTrie<MeasureKeywordTrie(kObjectSyntaxRules.rules)>(kObjectSyntaxRules.rules);

}  // namespace

KeywordTrieView ObjectSyntaxTrie() { return kObjectSyntaxTrie.View(); }

}  // namespace scryva
