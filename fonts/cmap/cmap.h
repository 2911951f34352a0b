#pragma once
// CMaps: character codes of one to four bytes mapped to CIDs or UTF-16 units through a byte
// trie, so that decoding a code costs one array read per byte.

#include <cstddef>
#include <cstdint>

#include "fonts/cmap/code_mapping.h"
#include "pdf/io/block_provider.h"
#include "runtime/arena.h"
#include "runtime/heap_vector.h"

namespace scryva {

// What one byte of a code leads to at a trie node.
enum class CMapEntryKind : uint8_t {
  kNone,    // the code ends here, unmapped: the node's default value
  kSingle,  // one value
  kList,    // several values: `index` is the list's position in the list pool
  kNode,    // the next byte continues at node `index`
  kSkip,    // inside a codespace range but unmapped: `skip` more bytes belong to the code
};

struct CMapEntry {
  CMapEntryKind kind = CMapEntryKind::kNone;
  uint8_t skip = 0;
  uint32_t index = 0;  // the value, list position or node number
};

struct CMapNode {
  uint32_t default_value = 0;
  // The codespace range recorded here (low above high: none), which children created below
  // pre-fill from, and how many bytes its codes have from this node on: a child pre-fills by
  // the recorded range's own length, so that a code of a longer range that shares its first
  // bytes with a shorter one still consumes all its bytes.
  uint32_t recorded_low = 0xFFFFFFFF;
  uint32_t recorded_high = 0;
  int32_t recorded_bytes = 0;
  CMapEntry entries[256];
};

// A CMap's trie may hold at most this many nodes (runtime code 2 beyond): a four-byte
// codespace or range box may otherwise ask for 2^24 nodes. The largest built-in CMap (the
// four-byte codes of GBK2K) needs about a thousand.
inline constexpr size_t kMaxCMapNodes = 4096;
// And its construction may visit or store at most this many entries (runtime code 2
// beyond), so that a text repeating large boxes cannot keep the parser busy for long.
inline constexpr uint64_t kMaxCMapWork = uint64_t{1} << 24;

class CMap final : public CodeMapping {
 public:
  // Parses the whole CMap text of `text` into a new map. Destination strings are cut into
  // units of `unit_width` bytes (2 for UTF-16 destinations; below 2: single bytes).
  // Runtime code 2 for malformed text; nothing partial is kept.
  CMap(EngineContext& ctx, ProviderHandle text, uint32_t unit_width);
  ~CMap() override = default;

  CodeMappingResult Lookup(const uint8_t*& cursor, const uint8_t* end,
                           bool* space) const override;
  size_t MemorySize() const override;
  bool IsVertical() const override { return vertical_; }
  bool IsUnicode() const override { return true; }

  EngineContext& Context() const { return ctx_; }
  uint32_t UnitWidth() const { return unit_width_; }
  size_t NodeCount() const { return nodes_.Size(); }

  // Building, for the parser.
  void SetVertical(bool vertical) { vertical_ = vertical; }
  // A codespace range of `bytes` (1 to 4) bytes, low <= high.
  void AddCodespaceRange(uint32_t low, uint32_t high, int bytes);
  // Calls store(entry, offset) for every code of the box low..high of `bytes` bytes, in walk
  // order with offsets 0, 1, 2, ..., creating the nodes on the way.
  template <class Store>
  void WalkBox(uint32_t low, uint32_t high, int bytes, Store&& store);
  // A destination string at an entry: a single value or a list of units (Algorithm of
  // destination splitting), `offset` added to the last unit.
  void StoreDestination(CMapEntry& entry, const uint8_t* bytes, size_t length, uint32_t offset);
  static void StoreSingle(CMapEntry& entry, uint32_t value) {
    entry = CMapEntry{CMapEntryKind::kSingle, 0, value};
  }

 private:
  CMapNode& Node(uint32_t index) const { return *nodes_[index]; }
  uint32_t NewNode(const CMapNode& parent);
  // The child at `byte` of a node, created when the entry is not one.
  CMapNode& ChildAt(uint32_t parent, uint8_t byte);
  void AddRange(uint32_t node, uint32_t low, uint32_t high, int bytes_to_go);
  template <class Store>
  void WalkLevel(uint32_t node, uint32_t low, uint32_t high, int bytes_to_go, uint32_t& offset,
                 Store& store);
  void ChargeWork(uint64_t steps);

  EngineContext& ctx_;
  Arena arena_;
  HeapVector<CMapNode*> nodes_;
  HeapVector<uint32_t> list_pool_;
  uint32_t unit_width_;
  bool vertical_ = false;
  uint64_t work_ = 0;
};

using CMapHandle = CountedHandle<CMap>;

// The byte of `code` that stands `bytes_to_go` bytes before its end (1: the last byte).
inline uint8_t CodeByte(uint32_t code, int bytes_to_go) {
  return static_cast<uint8_t>(code >> (8 * (bytes_to_go - 1)));
}

template <class Store>
void CMap::WalkBox(uint32_t low, uint32_t high, int bytes, Store&& store) {
  uint32_t offset = 0;
  WalkLevel(0, low, high, bytes, offset, store);
}

template <class Store>
void CMap::WalkLevel(uint32_t node, uint32_t low, uint32_t high, int bytes_to_go,
                     uint32_t& offset, Store& store) {
  const int first = CodeByte(low, bytes_to_go);
  const int last = CodeByte(high, bytes_to_go);
  ChargeWork(static_cast<uint64_t>(last - first + 1));
  for (int b = first; b <= last; ++b) {
    if (bytes_to_go == 1) {
      store(Node(node).entries[b], offset);
      ++offset;
      continue;
    }
    ChildAt(node, static_cast<uint8_t>(b));
    WalkLevel(Node(node).entries[b].index, low, high, bytes_to_go - 1, offset, store);
  }
}

}  // namespace scryva
