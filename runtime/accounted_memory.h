#pragma once
// Accounted allocation of raw blocks and of objects.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/allocation_guard.h"
#include "runtime/engine_context.h"

namespace scryva {

// A block of n bytes from the context's accountant, or runtime code 0.
void* AllocateOrThrow(EngineContext& ctx, size_t n);
// Returns a block to the context's accountant; null is ignored.
void FreeAccounted(EngineContext& ctx, void* block);

// Builds a T in an accounted block; the block is freed if the constructor throws.
template <class T, class... Args>
T* NewAccounted(EngineContext& ctx, Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t), "the heap aligns to max_align_t");
  void* block = AllocateOrThrow(ctx, sizeof(T));
  AllocationGuard guard(ctx, block);
  T* object = ::new (block) T(std::forward<Args>(args)...);
  guard.Commit();
  return object;
}

// Destroys an object from NewAccounted and frees its block; null is ignored. A polymorphic
// object may be deleted through a base pointer when its destructor is virtual.
template <class T>
void DeleteAccounted(EngineContext& ctx, T* object) {
  if (object == nullptr) return;
  void* block;
  if constexpr (std::is_polymorphic_v<T>) {
    block = dynamic_cast<void*>(object);
  } else {
    block = object;
  }
  object->~T();
  FreeAccounted(ctx, block);
}

// Deleter for std::unique_ptr of objects from NewAccounted.
class AccountedDeleter {
 public:
  AccountedDeleter() = default;
  explicit AccountedDeleter(EngineContext& ctx) : ctx_(&ctx) {}
  template <class T>
  void operator()(T* object) const {
    DeleteAccounted(*ctx_, object);
  }

 private:
  EngineContext* ctx_ = nullptr;
};

template <class T>
using AccountedPtr = std::unique_ptr<T, AccountedDeleter>;

template <class T, class... Args>
AccountedPtr<T> MakeAccounted(EngineContext& ctx, Args&&... args) {
  return AccountedPtr<T>(NewAccounted<T>(ctx, std::forward<Args>(args)...),
                         AccountedDeleter(ctx));
}

}  // namespace scryva
