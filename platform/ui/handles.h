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

// What a slot handle names. Every kind has a number of its own, so that a handle of one kind
// never passes for another's, and none is 0 (see below).
enum class HandleKind : uint32_t {
  kWindow = 1,
  kMenu = 2,
  kGdiObject = 3,
  kDeviceContext = 4,
  kSettingsKey = 5,
};

// Slot handles: (index + 1) * 2 in bits 0-23, the slot's generation in bits 24-47, the kind in
// bits 48-51, the owning system's number in bits 52-59, bits 60-63 clear. With a kind that is
// never 0, every handle lies in [2^48, 2^60): above each value the handheld predefines or
// reserves for a handle (the predefined settings keys from 0x80000000, HWND_BROADCAST 0xFFFF,
// HWND_TOP 0 and HWND_BOTTOM 1, HGDI_ERROR 0xFFFFFFFF) and never negative as a signed word
// (HWND_TOPMOST -1, the tree's TVI_ROOT -0x10000), however often a slot is reused. The lowest
// bit stays 0 because the handheld's way of bringing another program's window forward sets it
// on the handle.
inline constexpr uint32_t kMaxSystemNumber = 0xFF;
inline constexpr uint64_t MakeSlotHandle(HandleKind kind, uint32_t system, uint32_t generation,
                                         uint32_t index) {
  return (static_cast<uint64_t>(system & kMaxSystemNumber) << 52) |
         (static_cast<uint64_t>(static_cast<uint32_t>(kind) & 0xF) << 48) |
         (static_cast<uint64_t>(generation & 0xFFFFFF) << 24) | (((index + 1) << 1) & 0xFFFFFF);
}
inline constexpr uint32_t SlotHandleSystem(uint64_t h) {
  return static_cast<uint32_t>((h >> 52) & kMaxSystemNumber);
}
inline constexpr HandleKind SlotHandleKind(uint64_t h) {
  return static_cast<HandleKind>((h >> 48) & 0xF);
}
inline constexpr uint32_t SlotHandleGeneration(uint64_t h) {
  return static_cast<uint32_t>((h >> 24) & 0xFFFFFF);
}
// The slot index, or 0xFFFFFFFF for a handle whose index part is 0.
inline constexpr uint32_t SlotHandleIndex(uint64_t h) {
  return static_cast<uint32_t>((h & 0xFFFFFF) >> 1) - 1;
}
// Whether `h` is a handle of this kind made by this system, as opposed to one of another kind
// or system, a predefined value or a value with stray bits.
inline constexpr bool IsSlotHandleOf(uint64_t h, HandleKind kind, uint32_t system) {
  return (h >> 60) == 0 && SlotHandleKind(h) == kind && SlotHandleSystem(h) == system;
}
inline constexpr uint32_t kMaxSlots = 0x7FFFFE;

}  // namespace scryva::ui
