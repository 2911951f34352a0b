#pragma once
// The clean-up chain: releases that must happen when an error unwinds past their owner.
//
// Objects owned by C++ scopes release themselves in their destructors while an error unwinds.
// A guard is for what no scope owns while an error is in flight: it registers in the current
// task's chain, and the try frame that catches the error runs, newest first, every guard
// registered since the frame was entered and still linked. An owner that releases normally
// unregisters the guard first, so a guard runs at most once.

#include <cstdint>
#include <exception>
#include <utility>

namespace scryva {

class CleanupChain;

class UnwindGuard {
 public:
  UnwindGuard() = default;
  UnwindGuard(const UnwindGuard&) = delete;
  UnwindGuard& operator=(const UnwindGuard&) = delete;
  virtual ~UnwindGuard() { Unregister(); }

  // Links the guard at the head of `chain`. A guard that is already linked stays where it is.
  void Register(CleanupChain& chain);
  // Unlinks the guard from whatever chain holds it, in constant time; harmless when unlinked.
  void Unregister();
  bool IsLinked() const { return back_link_ != nullptr; }

 protected:
  // True in the destructor of a guard that is still linked while an error, thrown after the
  // guard was registered, unwinds the scope that owns it.
  bool IsUnwoundByError() const {
    return IsLinked() && std::uncaught_exceptions() > uncaught_at_register_;
  }

  // Releases what the guard protects. The chain unlinks the guard before calling it, so an
  // implementation may destroy the object that embeds the guard.
  virtual void Unwind() = 0;

 private:
  friend class CleanupChain;

  UnwindGuard* next_ = nullptr;          // registered before this one (older)
  UnwindGuard** back_link_ = nullptr;    // the word that points at this guard
  uint64_t serial_ = 0;                  // registration order within the chain
  int uncaught_at_register_ = 0;
};

// A chain of guards, newest first. Each task owns one; arena checkpoints keep the guards of
// the objects committed into them in another.
class CleanupChain {
 public:
  CleanupChain() = default;
  CleanupChain(const CleanupChain&) = delete;
  CleanupChain& operator=(const CleanupChain&) = delete;
  // Guards still linked are unlinked, not run.
  ~CleanupChain();

  bool IsEmpty() const { return head_ == nullptr; }
  // The serial that the next registration will get; every guard registered later has a larger
  // one. A try frame remembers it on entry.
  uint64_t NextSerial() const { return next_serial_; }
  // Runs, newest first, every guard whose serial is at least `serial`.
  void RunFrom(uint64_t serial);
  void RunAll() { RunFrom(0); }
  // Moves the guards whose serial is at least `serial` to the front of `target`, keeping
  // their order; this chain is left as it was before they were registered.
  void MoveFrom(uint64_t serial, CleanupChain& target);

 private:
  friend class UnwindGuard;

  void PushFront(UnwindGuard& guard);

  UnwindGuard* head_ = nullptr;
  uint64_t next_serial_ = 1;
};

// A guard that runs a callable when an error unwinds past it, for releases that have no
// object of their own. It runs also when the guard itself lives in a scope that the error
// unwinds; an error raised by the action there is dropped, since it could go nowhere.
template <class Action>
class UnwindAction final : public UnwindGuard {
 public:
  explicit UnwindAction(Action action) : action_(std::move(action)) {}
  ~UnwindAction() override {
    if (!IsUnwoundByError()) return;
    Unregister();
    try {
      action_();
    } catch (...) {
    }
  }

 protected:
  void Unwind() override { action_(); }

 private:
  Action action_;
};

}  // namespace scryva
