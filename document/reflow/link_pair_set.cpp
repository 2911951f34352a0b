#include "document/reflow/link_pair_set.h"

namespace scryva {

namespace {

constexpr size_t kFirstTableSize = 16;

size_t HashPair(const LinkPair& pair) {
  const uint64_t key = (uint64_t{pair.operator_index} << 32) | static_cast<uint32_t>(pair.link_index);
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17);
}

}  // namespace

size_t LinkPairSet::FindSlot(const LinkPair& pair) const {
  const size_t mask = slots_.Size() - 1;
  size_t at = HashPair(pair) & mask;
  while (slots_[at] != 0 && !(pairs_[slots_[at] - 1] == pair)) at = (at + 1) & mask;
  return at;
}

void LinkPairSet::Grow() {
  const size_t size = slots_.IsEmpty() ? kFirstTableSize : slots_.Size() * 2;
  slots_.Clear();
  slots_.Resize(size);
  for (size_t i = 0; i < pairs_.Size(); ++i) {
    slots_[FindSlot(pairs_[i])] = static_cast<uint32_t>(i + 1);
  }
}

void LinkPairSet::InsertUnique(const LinkPair& pair) {
  // At most half full, so that probes stay short.
  if (2 * (pairs_.Size() + 1) > slots_.Size()) Grow();
  const size_t at = FindSlot(pair);
  if (slots_[at] != 0) return;
  pairs_.PushBack(pair);
  slots_[at] = static_cast<uint32_t>(pairs_.Size());
}

void LinkPairSet::InsertAll(const LinkPairSet& other) {
  for (const LinkPair& pair : other.Pairs()) InsertUnique(pair);
}

void LinkPairSet::Clear() {
  pairs_.Clear();
  slots_.Clear();
}

}  // namespace scryva
