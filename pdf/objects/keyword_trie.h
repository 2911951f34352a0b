#pragma once
// The keyword tables that drive the scanner: which byte or keyword runs which handler.

#include <array>
#include <cstddef>
#include <cstdint>

namespace scryva {

class TokenConsumer;

// A handler reads (or skips) its token and answers whether the scan goes on.
using TokenHandler = bool (*)(TokenConsumer& consumer);

// One byte of a node's range: a child node, or a handler that takes over at once at that
// byte (the byte not consumed). Neither means the byte leads nowhere.
struct TrieEntry {
  uint16_t child = 0;  // index of the child node; the root (0) is never a child
  TokenHandler handler = nullptr;
};

// A node: the entries of the bytes first..last (empty when first > last), the literal
// suffix that must follow the byte that led here, and the handler of the keyword that ends
// here (none: the token is unknown).
struct TrieNode {
  uint8_t first = 1;
  uint8_t last = 0;
  uint16_t entries = 0;
  uint16_t suffix = 0;
  uint16_t suffix_length = 0;
  TokenHandler handler = nullptr;
};

// What the scanner walks; node 0 is the root.
struct KeywordTrieView {
  const TrieNode* nodes = nullptr;
  const TrieEntry* entries = nullptr;
  const char* suffixes = nullptr;

  const TrieEntry* Find(const TrieNode& node, uint8_t byte) const {
    if (byte < node.first || byte > node.last) return nullptr;
    const TrieEntry& entry = entries[node.entries + (byte - node.first)];
    return entry.child == 0 && entry.handler == nullptr ? nullptr : &entry;
  }
};

// What a trie is built from: keywords with the handler that runs once the keyword is
// complete (followed by white space, a delimiter or the end of the data), and bytes whose
// handler takes over at once, at the root (or after a prefix).
struct TrieRule {
  const char* text = "";  // the keyword, or the prefix before the bytes
  TokenHandler handler = nullptr;
  bool immediate = false;
  uint8_t first = 0;
  uint8_t last = 0;
};
constexpr TrieRule KeywordRule(const char* keyword, TokenHandler handler) {
  return TrieRule{keyword, handler, false, 0, 0};
}
constexpr TrieRule ByteRule(uint8_t first, uint8_t last, TokenHandler handler,
                            const char* prefix = "") {
  return TrieRule{prefix, handler, true, first, last};
}

// Rules joined at compile time, so that tries can share a common block of rules:
//   constexpr auto kRules = JoinTrieRules(kValueSyntaxRules, kOwnRules);
//   constexpr auto kTrie = BuildKeywordTrie<MeasureKeywordTrie(kRules.rules)>(kRules.rules);
template <size_t N>
struct TrieRuleList {
  TrieRule rules[N];
};
template <size_t N, size_t M>
constexpr TrieRuleList<N + M> JoinTrieRules(const TrieRule (&first)[N],
                                            const TrieRule (&second)[M]) {
  TrieRuleList<N + M> joined;
  for (size_t i = 0; i < N; ++i) joined.rules[i] = first[i];
  for (size_t i = 0; i < M; ++i) joined.rules[N + i] = second[i];
  return joined;
}

// The sizes of a built trie.
struct TrieShape {
  size_t nodes = 0;
  size_t entries = 0;
  size_t chars = 0;
};

// A trie built at compile time from rules; see MakeKeywordTrie below.
template <TrieShape kShape>
struct KeywordTrie {
  std::array<TrieNode, kShape.nodes> nodes{};
  std::array<TrieEntry, kShape.entries> entries{};
  std::array<char, kShape.chars> suffixes{};

  KeywordTrieView View() const { return {nodes.data(), entries.data(), suffixes.data()}; }
};

namespace trie_detail {

inline constexpr int kMaxNodes = 512;
inline constexpr int kMaxEdges = 1024;

// A plain trie with one node per byte, as the rules spell it out.
struct RawEdge {
  uint8_t byte = 0;
  int child = 0;                     // 0: an immediate handler
  TokenHandler immediate = nullptr;
  int next = -1;
};
struct RawNode {
  int first_edge = -1;
  int edge_count = 0;
  TokenHandler handler = nullptr;
  // Kept apart from the handler: comparing a function's address with null is not a
  // constant expression under every compiler option (the sanitizers make it a run-time
  // test).
  bool has_handler = false;
};

// The compressed form: chains of single children without handlers fold into suffixes.
struct Layout {
  std::array<RawNode, kMaxNodes> raw{};
  std::array<RawEdge, kMaxEdges> edges{};
  int raw_count = 1;
  int edge_count = 0;

  std::array<TrieNode, kMaxNodes> nodes{};
  std::array<TrieEntry, kMaxEdges * 4> entries{};
  std::array<char, kMaxNodes * 8> chars{};
  std::array<int, kMaxNodes> raw_of{};  // the raw node each compressed node stands for
  size_t node_count = 0;
  size_t entry_count = 0;
  size_t char_count = 0;

  constexpr int FindEdge(int node, uint8_t byte) const {
    for (int e = raw[node].first_edge; e >= 0; e = edges[e].next) {
      if (edges[e].byte == byte) return e;
    }
    return -1;
  }
  constexpr int AddEdge(int node, uint8_t byte) {
    if (edge_count == kMaxEdges) throw "keyword trie: too many edges";
    RawEdge& edge = edges[edge_count];
    edge.byte = byte;
    edge.next = raw[node].first_edge;
    raw[node].first_edge = edge_count;
    ++raw[node].edge_count;
    return edge_count++;
  }
  constexpr int Child(int node, uint8_t byte) {
    int e = FindEdge(node, byte);
    if (e >= 0) {
      if (edges[e].child == 0) throw "keyword trie: a byte is both a handler and a keyword";
      return edges[e].child;
    }
    if (raw_count == kMaxNodes) throw "keyword trie: too many nodes";
    e = AddEdge(node, byte);
    edges[e].child = raw_count;
    return raw_count++;
  }
  constexpr int Walk(const char* text) {
    int node = 0;
    for (const char* p = text; *p != '\0'; ++p) node = Child(node, static_cast<uint8_t>(*p));
    return node;
  }

  // Whether a raw node folds into the suffix of the node above it.
  constexpr bool Folds(int node) const {
    return !raw[node].has_handler && raw[node].edge_count == 1 &&
           edges[raw[node].first_edge].child != 0;
  }

  // Lays out the compressed node for the raw node reached by an edge, in breadth-first
  // order; returns its index.
  constexpr size_t Emit(int raw_node, const char* suffix, size_t suffix_length) {
    const size_t index = node_count++;
    if (index >= static_cast<size_t>(kMaxNodes)) throw "keyword trie: too many nodes";
    TrieNode& node = nodes[index];
    node.handler = raw[raw_node].handler;
    node.suffix = static_cast<uint16_t>(char_count);
    node.suffix_length = static_cast<uint16_t>(suffix_length);
    for (size_t i = 0; i < suffix_length; ++i) chars[char_count++] = suffix[i];
    raw_of[index] = raw_node;
    return index;
  }

  constexpr void Compress() {
    Emit(0, "", 0);
    for (size_t index = 0; index < node_count; ++index) {
      const int raw_node = raw_of[index];
      int low = 256;
      int high = -1;
      for (int e = raw[raw_node].first_edge; e >= 0; e = edges[e].next) {
        low = edges[e].byte < low ? edges[e].byte : low;
        high = edges[e].byte > high ? edges[e].byte : high;
      }
      if (high < 0) continue;
      nodes[index].first = static_cast<uint8_t>(low);
      nodes[index].last = static_cast<uint8_t>(high);
      nodes[index].entries = static_cast<uint16_t>(entry_count);
      if (entry_count + static_cast<size_t>(high - low + 1) > entries.size()) {
        throw "keyword trie: too many entries";
      }
      const size_t base = entry_count;
      entry_count += static_cast<size_t>(high - low + 1);
      for (int e = raw[raw_node].first_edge; e >= 0; e = edges[e].next) {
        TrieEntry& entry = entries[base + static_cast<size_t>(edges[e].byte - low)];
        if (edges[e].child == 0) {
          entry.handler = edges[e].immediate;
          continue;
        }
        char suffix[64] = {};
        size_t length = 0;
        int target = edges[e].child;
        while (Folds(target)) {
          if (length == sizeof suffix) throw "keyword trie: keyword too long";
          const RawEdge& only = edges[raw[target].first_edge];
          suffix[length++] = static_cast<char>(only.byte);
          target = only.child;
        }
        entry.child = static_cast<uint16_t>(Emit(target, suffix, length));
      }
    }
  }
};

template <size_t N>
constexpr Layout BuildLayout(const TrieRule (&rules)[N]) {
  Layout layout;
  for (const TrieRule& rule : rules) {
    const int node = layout.Walk(rule.text);
    if (!rule.immediate) {
      if (node == 0) throw "keyword trie: empty keyword";
      if (layout.raw[node].has_handler) throw "keyword trie: keyword given twice";
      layout.raw[node].handler = rule.handler;
      layout.raw[node].has_handler = true;
      continue;
    }
    for (int byte = rule.first; byte <= rule.last; ++byte) {
      if (layout.FindEdge(node, static_cast<uint8_t>(byte)) >= 0) {
        throw "keyword trie: a byte is both a handler and a keyword";
      }
      const int e = layout.AddEdge(node, static_cast<uint8_t>(byte));
      layout.edges[e].immediate = rule.handler;
    }
  }
  layout.Compress();
  return layout;
}

}  // namespace trie_detail

// The sizes of the trie of `rules`, for the template argument of BuildKeywordTrie.
template <size_t N>
constexpr TrieShape MeasureKeywordTrie(const TrieRule (&rules)[N]) {
  const trie_detail::Layout layout = trie_detail::BuildLayout(rules);
  return TrieShape{layout.node_count, layout.entry_count > 0 ? layout.entry_count : 1,
                   layout.char_count > 0 ? layout.char_count : 1};
}

// The trie of `rules`, laid out at compile time:
//   constexpr TrieRule kRules[] = {...};
//   constexpr auto kTrie = BuildKeywordTrie<MeasureKeywordTrie(kRules)>(kRules);
template <TrieShape kShape, size_t N>
constexpr KeywordTrie<kShape> BuildKeywordTrie(const TrieRule (&rules)[N]) {
  const trie_detail::Layout layout = trie_detail::BuildLayout(rules);
  KeywordTrie<kShape> trie;
  for (size_t i = 0; i < kShape.nodes; ++i) trie.nodes[i] = layout.nodes[i];
  for (size_t i = 0; i < layout.entry_count; ++i) trie.entries[i] = layout.entries[i];
  for (size_t i = 0; i < layout.char_count; ++i) trie.suffixes[i] = layout.chars[i];
  return trie;
}

}  // namespace scryva
