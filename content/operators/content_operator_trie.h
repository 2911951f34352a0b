#pragma once
// The vocabulary of content streams.

#include "pdf/objects/keyword_trie.h"
#include "runtime/fixed.h"

namespace scryva {

// The keyword trie of content streams: the value tokens of object syntax, the 67 operators,
// which convert and check their operands and call a ContentOperatorSink (the consumer that
// scans with this trie must be one), the compatibility section BX ... EX, and the few object
// keywords that content written by careless producers carries (obj, endobj, R, trailer,
// d0, d1), which are consumed without effect.
KeywordTrieView ContentOperatorTrie();

// The factor that Tz passes for a percentage: exactly 1.0 for 100, otherwise the
// percentage over 100 truncated to 16.16 (v >> 5 times 0x51EB, 100/3200 in 16.16).
Fixed HorizontalScalingFactor(Fixed percentage);

}  // namespace scryva
