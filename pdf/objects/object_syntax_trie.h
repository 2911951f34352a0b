#pragma once
// The keyword trie of object syntax.

#include "pdf/objects/keyword_trie.h"

namespace scryva {

// Object bodies, trailers, cross-reference streams, and the contents of every array and
// dictionary (content streams included).
KeywordTrieView ObjectSyntaxTrie();

}  // namespace scryva
