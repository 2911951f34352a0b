#pragma once
// Checked handles of the window system. A handle names its slot and the slot's generation, so
// that a handle of a destroyed object never reaches the object that reuses its slot: calls on
// it fail as they do on the handheld. The window system's number in the top bits tells the
// windows of two window systems apart (a second start of the program finding the first).

#include <cstdint>

namespace scryva::ui {

struct Hwnd {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(const Hwnd&, const Hwnd&) = default;
};

// A device context.
struct Hdc {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(const Hdc&, const Hdc&) = default;
};

// A drawing object: brush, pen, font or bitmap.
struct Hgdi {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(const Hgdi&, const Hgdi&) = default;
};

// Slot handles: (index + 1) * 2 in the low 24 bits, the slot's generation above, the owning
// system's number in the top 16 bits. The lowest bit stays 0 because the handheld's way of
// bringing another program's window forward sets it on the handle.
inline constexpr uint64_t MakeSlotHandle(uint32_t system, uint32_t generation, uint32_t index) {
  return (static_cast<uint64_t>(system & 0xFFFF) << 48) |
         (static_cast<uint64_t>(generation & 0xFFFFFF) << 24) | (((index + 1) << 1) & 0xFFFFFF);
}
inline constexpr uint32_t SlotHandleSystem(uint64_t h) {
  return static_cast<uint32_t>(h >> 48);
}
inline constexpr uint32_t SlotHandleGeneration(uint64_t h) {
  return static_cast<uint32_t>((h >> 24) & 0xFFFFFF);
}
// The slot index, or 0xFFFFFFFF for a handle whose index part is 0.
inline constexpr uint32_t SlotHandleIndex(uint64_t h) {
  return static_cast<uint32_t>((h & 0xFFFFFF) >> 1) - 1;
}
inline constexpr uint32_t kMaxSlots = 0x7FFFFE;

}  // namespace scryva::ui
