#pragma once
// Items that link into intrusive lists: work items, calls for the main task, and links that
// learn when their target goes away.

#include <cstddef>

namespace scryva {

class EngineContext;
class QueueList;

// The base of list-linked polymorphic items. An item is in at most one list; it unlinks
// itself when destroyed, so whoever deletes it never leaves a dangling list behind.
class QueueItem {
 public:
  QueueItem() = default;
  QueueItem(const QueueItem&) = delete;
  QueueItem& operator=(const QueueItem&) = delete;
  virtual ~QueueItem() { Unlink(); }

  // The item's action: the work of a work item, the call of a main-task message, or, for a
  // link, the notice that its target is going away.
  virtual void Run(EngineContext& ctx) = 0;

  // Takes the item out of its list in constant time; harmless when it is in none.
  void Unlink();
  bool IsLinked() const { return back_link_ != nullptr; }
  QueueItem* Next() const { return next_; }

 private:
  friend class QueueList;

  QueueItem** back_link_ = nullptr;  // the word that points at this item
  QueueItem* next_ = nullptr;
};

// A singly linked list of items with back-links, so that any item leaves it in constant
// time. The list does not own its items; destroying it unlinks whatever is still in it.
class QueueList {
 public:
  QueueList() = default;
  QueueList(const QueueList&) = delete;
  QueueList& operator=(const QueueList&) = delete;
  ~QueueList();

  bool IsEmpty() const { return head_ == nullptr; }
  QueueItem* First() const { return head_; }
  size_t Count() const;

  // Both take the item out of any list it is in first.
  void LinkAtHead(QueueItem& item);
  void LinkAtEnd(QueueItem& item);

 private:
  QueueItem* head_ = nullptr;
};

// Tells every link of a list that its target is going away: each is taken out of the list
// and then runs its action (which clears its target), newest first.
void DrainObjectList(EngineContext& ctx, QueueList& links);

// A link to an object that may go away first. The target keeps a list of the links to it
// (reached through its Links()) and drains that list when it is destroyed; the link's
// holder then finds Target() null instead of a dangling pointer. Short-lived links live on
// the stack of whoever waits on the target; a link destroyed first simply leaves the list.
class TargetLinkBase : public QueueItem {
 public:
  void Run(EngineContext&) override { target_ = nullptr; }

 protected:
  // "PDFViewer" code 2 (flag 1): the target went away while its holder waited on it.
  [[noreturn]] static void ThrowTargetGone(EngineContext& ctx);

  explicit TargetLinkBase(void* target) : target_(target) {}
  void* target_;
};

template <class Target>
class TargetLink final : public TargetLinkBase {
 public:
  explicit TargetLink(Target& target) : TargetLinkBase(&target) {
    target.Links().LinkAtHead(*this);
  }
  Target* Get() const { return static_cast<Target*>(target_); }
  // The target, or "PDFViewer" code 2 (flag 1) when it has gone.
  Target& TargetOrThrow(EngineContext& ctx) const {
    if (target_ == nullptr) ThrowTargetGone(ctx);
    return *static_cast<Target*>(target_);
  }
};

}  // namespace scryva
