#include "fonts/cmap/cmap.h"

#include <algorithm>

#include "fonts/cmap/cmap_parser.h"
#include "runtime/engine_error.h"

namespace scryva {

CMap::CMap(EngineContext& ctx, ProviderHandle text, uint32_t unit_width)
    : ctx_(ctx), arena_(ctx, 4096, 1024), nodes_(ctx), list_pool_(ctx), unit_width_(unit_width) {
  CMapNode root;
  nodes_.PushBack(arena_.New<CMapNode>(root));
  CMapParser parser(ctx, std::move(text), *this);
  parser.Run();
}

CodeMappingResult CMap::Lookup(const uint8_t*& cursor, const uint8_t* end, bool* space) const {
  if (space != nullptr) *space = false;
  const CMapNode* node = nodes_[0];
  bool at_root = true;
  while (cursor < end) {
    const uint8_t byte = *cursor++;
    const CMapEntry& entry = node->entries[byte];
    switch (entry.kind) {
      case CMapEntryKind::kNone:
        return CodeMappingResult{node->default_value};
      case CMapEntryKind::kNode:
        node = nodes_[entry.index];
        at_root = false;
        continue;
      case CMapEntryKind::kSkip:
        cursor += std::min<ptrdiff_t>(entry.skip, end - cursor);
        return CodeMappingResult{node->default_value};
      case CMapEntryKind::kSingle:
        if (space != nullptr && at_root) *space = byte == 32;
        return CodeMappingResult{entry.index};
      case CMapEntryKind::kList: {
        if (space != nullptr && at_root) *space = byte == 32;
        const uint32_t* list = list_pool_.Data() + entry.index;
        return CodeMappingResult{0, list + 1, list + 1 + list[0]};
      }
    }
  }
  return CodeMappingResult{node->default_value};
}

size_t CMap::MemorySize() const {
  return sizeof(*this) + arena_.TotalBytes() + nodes_.Capacity() * sizeof(CMapNode*) +
         list_pool_.Capacity() * sizeof(uint32_t);
}

void CMap::ChargeWork(uint64_t steps) {
  work_ += steps;
  if (work_ > kMaxCMapWork) ThrowRuntimeError(ctx_, kMalformed);
}

uint32_t CMap::NewNode(const CMapNode& parent) {
  if (nodes_.Size() >= kMaxCMapNodes) ThrowRuntimeError(ctx_, kMalformed);
  ChargeWork(256);
  CMapNode* node = arena_.New<CMapNode>();
  node->default_value = parent.default_value;
  if (parent.recorded_low <= parent.recorded_high && parent.recorded_bytes > 1) {
    node->recorded_low = parent.recorded_low;
    node->recorded_high = parent.recorded_high;
    node->recorded_bytes = parent.recorded_bytes - 1;
    const int bytes_to_go = node->recorded_bytes;
    const int first = CodeByte(node->recorded_low, bytes_to_go);
    const int last = CodeByte(node->recorded_high, bytes_to_go);
    for (int b = first; b <= last; ++b) {
      if (bytes_to_go == 1) {
        StoreSingle(node->entries[b], node->default_value);
      } else {
        node->entries[b] = CMapEntry{CMapEntryKind::kSkip, static_cast<uint8_t>(bytes_to_go - 1), 0};
      }
    }
  }
  nodes_.PushBack(node);
  return static_cast<uint32_t>(nodes_.Size() - 1);
}

CMapNode& CMap::ChildAt(uint32_t parent, uint8_t byte) {
  CMapEntry& entry = Node(parent).entries[byte];
  if (entry.kind != CMapEntryKind::kNode) {
    const uint32_t child = NewNode(Node(parent));
    Node(parent).entries[byte] = CMapEntry{CMapEntryKind::kNode, 0, child};
  }
  return Node(Node(parent).entries[byte].index);
}

void CMap::AddCodespaceRange(uint32_t low, uint32_t high, int bytes) {
  AddRange(0, low, high, bytes);
}

void CMap::AddRange(uint32_t node, uint32_t low, uint32_t high, int bytes_to_go) {
  const int first = CodeByte(low, bytes_to_go);
  const int last = CodeByte(high, bytes_to_go);
  ChargeWork(static_cast<uint64_t>(last - first + 1));
  CMapNode& here = Node(node);
  if (bytes_to_go == 1) {
    for (int b = first; b <= last; ++b) StoreSingle(here.entries[b], here.default_value);
    return;
  }
  const CMapEntry skip{CMapEntryKind::kSkip, static_cast<uint8_t>(bytes_to_go - 1), 0};
  if (here.recorded_high < here.recorded_low) {
    here.recorded_low = low;
    here.recorded_high = high;
    here.recorded_bytes = bytes_to_go;
    for (int b = first; b <= last; ++b) here.entries[b] = skip;
    return;
  }
  // A second range at this node: each of its bytes gets a fresh child of its own, which
  // replaces whatever was there.
  for (int b = first; b <= last; ++b) {
    Node(node).entries[b] = skip;
    const uint32_t child = NewNode(Node(node));
    Node(node).entries[b] = CMapEntry{CMapEntryKind::kNode, 0, child};
    AddRange(child, low, high, bytes_to_go - 1);
  }
}

void CMap::StoreDestination(CMapEntry& entry, const uint8_t* bytes, size_t length,
                            uint32_t offset) {
  const size_t width = unit_width_;
  const size_t units = width <= 1 ? length : length / width;
  if (units == 1) {
    uint32_t value = 0;
    for (size_t i = 0; i < length; ++i) value = (value << 8) | bytes[i];
    StoreSingle(entry, value + offset);
    return;
  }
  const size_t unit = width < 2 ? 1 : width;
  const size_t count = (length + unit - 1) / unit;
  if (count * unit != length) ThrowRuntimeError(ctx_, kMalformed);
  if (list_pool_.Size() + count + 1 > 0xFFFFFFFFu) ThrowRuntimeError(ctx_, kMalformed);
  ChargeWork(count);
  const uint32_t position = static_cast<uint32_t>(list_pool_.Size());
  list_pool_.PushBack(static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    uint32_t value = 0;
    for (size_t j = 0; j < unit; ++j) value = (value << 8) | bytes[i * unit + j];
    if (i + 1 == count) value += offset;
    list_pool_.PushBack(value);
  }
  entry = CMapEntry{CMapEntryKind::kList, 0, position};
}

}  // namespace scryva
