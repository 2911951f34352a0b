#include "document/reflow/reflow_scratch.h"

#include <algorithm>

namespace scryva {

namespace {

// The trees are small records: blocks of 512 bytes, requests from 128 bytes on their own.
constexpr size_t kScratchBlockSize = 512;
constexpr size_t kScratchLargeRequest = 128;
// A node's children grow by this many entries at a time.
constexpr size_t kChildGrowth = 11;

}  // namespace

ReflowScratch::ReflowScratch(EngineContext& ctx, int32_t page_index)
    : arena_(ctx, kScratchBlockSize, kScratchLargeRequest), page_index_(page_index) {
  found_blocks = arena_.New<BlockTreeNode>(arena_);
}

BlockTreeNode* AppendBlockTreeNode(ReflowScratch& scratch, BlockTreeNode& parent) {
  Arena& arena = scratch.NodeArena();
  BlockTreeNode* node = arena.New<BlockTreeNode>(arena);
  ArenaVector<BlockTreeNode*>& children = parent.children;
  if (children.Size() == children.Capacity()) children.Reserve(children.Size() + kChildGrowth);
  children.PushBack(node);
  return node;
}

CaptureRecord CloneCaptureRecord(ReflowScratch& scratch, std::span<const LinkPair> links,
                                 const TextRange& range) {
  CaptureRecord record;
  record.range = range;
  if (links.empty()) return record;
  auto* copy = static_cast<LinkPair*>(scratch.NodeArena().Allocate(links.size_bytes()));
  std::copy(links.begin(), links.end(), copy);
  record.links = {copy, links.size()};
  return record;
}

void MakeWholePageTree(ReflowScratch& scratch, std::span<const LinkPair> links,
                       const TextRange& range, const FixedRect& rect) {
  Arena& arena = scratch.NodeArena();
  BlockTreeNode* root = arena.New<BlockTreeNode>(arena);
  BlockTreeNode* leaf = AppendBlockTreeNode(scratch, *root);
  leaf->record = CloneCaptureRecord(scratch, links, range);
  leaf->kind.level = kLevelWholePage;
  leaf->kind.kind = kKindFigure;
  leaf->kind.upright = false;
  leaf->kind.rect = rect;
  scratch.whole_page = root;
  scratch.whole_page_flag = true;
}

}  // namespace scryva
