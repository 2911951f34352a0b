#pragma once
// Reference-counted engine objects and the handles that share them.

#include <cstdint>
#include <utility>

#include "runtime/accounted_memory.h"

namespace scryva {

class EngineContext;

// Base of every shared engine object (data sources, providers, fonts, colour spaces,
// functions, ...). Bodies are built with NewAccounted (or MakeCounted) and deleted by the
// release that brings their count from 1 to 0. Nothing but handles and cache entries touches
// the count.
class CountedObject {
 public:
  CountedObject() = default;
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;
  virtual ~CountedObject() = default;

  int32_t ReferenceCount() const { return references_; }

  // For holders other than CountedHandle (cache entries): take and drop one reference.
  friend void AddReference(CountedObject& body) { ++body.references_; }
  // Deletes the body, with the accountant of `ctx`, when this was the last reference.
  friend void DropReference(EngineContext& ctx, CountedObject* body) {
    if (body != nullptr && --body->references_ == 0) body->OnLastReference(ctx);
  }

 protected:
  // Runs when the last reference goes. Bodies from NewAccounted are deleted; a body that
  // lives inside another object (and dies with it) overrides this to do nothing.
  virtual void OnLastReference(EngineContext& ctx) { DeleteAccounted(ctx, this); }

 private:
  int32_t references_ = 0;
};

// Keeps one reference on a body for as long as it lives; empty or holding exactly one
// reference. The new body's count rises before the old one's falls, so assigning a handle to
// itself or to another handle on the same body never deletes the body.
template <class T>
class CountedHandle {
 public:
  CountedHandle() = default;
  CountedHandle(EngineContext& ctx, T* body) : ctx_(&ctx), body_(body) {
    if (body_ != nullptr) AddReference(*body_);
  }
  CountedHandle(const CountedHandle& other) : ctx_(other.ctx_), body_(other.body_) {
    if (body_ != nullptr) AddReference(*body_);
  }
  CountedHandle(CountedHandle&& other) noexcept
      : ctx_(other.ctx_), body_(std::exchange(other.body_, nullptr)) {}
  template <class U>
  CountedHandle(const CountedHandle<U>& other) : ctx_(other.Context()), body_(other.Get()) {
    if (body_ != nullptr) AddReference(*body_);
  }
  ~CountedHandle() { Release(); }

  CountedHandle& operator=(const CountedHandle& other) {
    Reset(other.ctx_, other.body_);
    return *this;
  }
  CountedHandle& operator=(CountedHandle&& other) noexcept {
    if (this != &other) {
      Release();
      ctx_ = other.ctx_;
      body_ = std::exchange(other.body_, nullptr);
    }
    return *this;
  }

  // Points the handle at another body (or none).
  void Reset(EngineContext* ctx, T* body) {
    if (body != nullptr) AddReference(*body);
    T* old = std::exchange(body_, body);
    EngineContext* old_ctx = std::exchange(ctx_, ctx);
    if (old != nullptr) DropReference(*old_ctx, old);
  }
  // Drops the reference and empties the handle; nothing when empty.
  void Release() {
    if (body_ != nullptr) DropReference(*ctx_, std::exchange(body_, nullptr));
  }

  T* Get() const { return body_; }
  T* operator->() const { return body_; }
  T& operator*() const { return *body_; }
  explicit operator bool() const { return body_ != nullptr; }
  EngineContext* Context() const { return ctx_; }

 private:
  EngineContext* ctx_ = nullptr;
  T* body_ = nullptr;
};

// Builds a counted body and returns the first handle on it.
template <class T, class... Args>
CountedHandle<T> MakeCounted(EngineContext& ctx, Args&&... args) {
  return CountedHandle<T>(ctx, NewAccounted<T>(ctx, std::forward<Args>(args)...));
}

}  // namespace scryva
