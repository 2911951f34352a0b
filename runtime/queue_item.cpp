#include "runtime/queue_item.h"

#include "runtime/engine_error.h"

namespace scryva {

void TargetLinkBase::ThrowTargetGone(EngineContext& ctx) {
  ThrowError(ctx, ErrorRecord{kViewerDomain, 2, 1});
}

void QueueItem::Unlink() {
  if (back_link_ == nullptr) return;
  *back_link_ = next_;
  if (next_ != nullptr) next_->back_link_ = back_link_;
  back_link_ = nullptr;
  next_ = nullptr;
}

QueueList::~QueueList() {
  while (head_ != nullptr) head_->Unlink();
}

size_t QueueList::Count() const {
  size_t count = 0;
  for (const QueueItem* item = head_; item != nullptr; item = item->next_) ++count;
  return count;
}

void QueueList::LinkAtHead(QueueItem& item) {
  item.Unlink();
  item.next_ = head_;
  if (head_ != nullptr) head_->back_link_ = &item.next_;
  item.back_link_ = &head_;
  head_ = &item;
}

void QueueList::LinkAtEnd(QueueItem& item) {
  item.Unlink();
  QueueItem** slot = &head_;
  while (*slot != nullptr) slot = &(*slot)->next_;
  item.back_link_ = slot;
  item.next_ = nullptr;
  *slot = &item;
}

void DrainObjectList(EngineContext& ctx, QueueList& links) {
  while (QueueItem* link = links.First()) {
    link->Unlink();
    link->Run(ctx);
  }
}

}  // namespace scryva
