#include "runtime/unwind_guard.h"

namespace scryva {

void UnwindGuard::Register(CleanupChain& chain) {
  if (IsLinked()) return;
  serial_ = chain.next_serial_++;
  uncaught_at_register_ = std::uncaught_exceptions();
  chain.PushFront(*this);
}

void UnwindGuard::Unregister() {
  if (!IsLinked()) return;
  *back_link_ = next_;
  if (next_ != nullptr) next_->back_link_ = back_link_;
  next_ = nullptr;
  back_link_ = nullptr;
}

CleanupChain::~CleanupChain() {
  while (head_ != nullptr) head_->Unregister();
}

void CleanupChain::PushFront(UnwindGuard& guard) {
  guard.next_ = head_;
  if (head_ != nullptr) head_->back_link_ = &guard.next_;
  guard.back_link_ = &head_;
  head_ = &guard;
}

void CleanupChain::RunFrom(uint64_t serial) {
  // Each guard leaves the chain before it runs, so the loop always advances, also when a
  // guard registers or unregisters others.
  while (head_ != nullptr && head_->serial_ >= serial) {
    UnwindGuard* guard = head_;
    guard->Unregister();
    guard->Unwind();
  }
}

void CleanupChain::MoveFrom(uint64_t serial, CleanupChain& target) {
  // Take the segment off this chain, reversing it (oldest first), then push it onto the target
  // oldest first, so that it lands in front of the target's guards in its original order.
  UnwindGuard* oldest_first = nullptr;
  while (head_ != nullptr && head_->serial_ >= serial) {
    UnwindGuard* guard = head_;
    guard->Unregister();
    guard->next_ = oldest_first;
    oldest_first = guard;
  }
  while (oldest_first != nullptr) {
    UnwindGuard* guard = oldest_first;
    oldest_first = guard->next_;
    guard->serial_ = target.next_serial_++;
    target.PushFront(*guard);
  }
}

}  // namespace scryva
