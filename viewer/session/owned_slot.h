#pragma once
// An owning pointer whose destruction is chosen by whoever fills it, so that the session can
// own objects of the higher viewer layers without knowing their types.

#include <utility>

namespace scryva {

class EngineContext;

template <class T>
class OwnedSlot {
 public:
  using DestroyFunction = void (*)(EngineContext& ctx, T* object);

  OwnedSlot() = default;
  OwnedSlot(const OwnedSlot&) = delete;
  OwnedSlot& operator=(const OwnedSlot&) = delete;
  ~OwnedSlot() { Reset(); }

  T* Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Destroys the object held, if any, then takes `object`, destroyed later with `destroy`
  // through `ctx`.
  void Reset(EngineContext* ctx = nullptr, T* object = nullptr, DestroyFunction destroy = nullptr) {
    if (object == object_) return;
    Clear();
    ctx_ = ctx;
    object_ = object;
    destroy_ = destroy;
  }

  // Moves the other slot's object here: nothing when both hold the same object; else this
  // slot's previous object is destroyed first and the other slot is left empty.
  void TakeFrom(OwnedSlot& other) {
    if (other.object_ == object_) return;
    Clear();
    ctx_ = std::exchange(other.ctx_, nullptr);
    object_ = std::exchange(other.object_, nullptr);
    destroy_ = std::exchange(other.destroy_, nullptr);
  }

 private:
  void Clear() {
    T* object = std::exchange(object_, nullptr);
    if (object != nullptr && destroy_ != nullptr) destroy_(*ctx_, object);
    ctx_ = nullptr;
    destroy_ = nullptr;
  }

  EngineContext* ctx_ = nullptr;
  T* object_ = nullptr;
  DestroyFunction destroy_ = nullptr;
};

}  // namespace scryva
