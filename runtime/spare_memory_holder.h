#pragma once
// Something that keeps heap blocks only for speed (an arena's blocks kept for reuse) and can
// give them back at once. The memory accountant lists every holder over it and asks each to
// release its spares before a purge reaches the caches, whose values cost a reload.

namespace scryva {

class SpareMemoryHolder {
 public:
  SpareMemoryHolder(const SpareMemoryHolder&) = delete;
  SpareMemoryHolder& operator=(const SpareMemoryHolder&) = delete;

  // Frees every block kept only for reuse.
  virtual void ReleaseSpareBlocks() = 0;

 protected:
  SpareMemoryHolder() = default;
  virtual ~SpareMemoryHolder() = default;

 private:
  friend class MemoryAccountant;
  // The accountant's list of holders.
  SpareMemoryHolder* next_holder_ = nullptr;
  SpareMemoryHolder* previous_holder_ = nullptr;
};

}  // namespace scryva
