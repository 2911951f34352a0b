#pragma once
// The viewer's memory budget. On a handheld it is ten megabytes for the engine plus three
// screens of 32-bit pixels for the page bitmaps. A desktop has far more memory and meets
// pages (maps, plots) whose recorded content alone passes ten megabytes, so the desktop
// program gives the viewer an eighth of the machine's physical memory, kept between 64 MB
// and 1 GB, and never less than a handheld with its screen would have.

#include <cstdint>

namespace scryva::app {

// The budget before the screen's share: ten megabytes.
inline constexpr uint64_t kBaseMemoryBudget = 10485760;
inline constexpr uint64_t kDesktopBudgetShare = 8;
inline constexpr uint64_t kDesktopBudgetFloor = uint64_t{64} << 20;
inline constexpr uint64_t kDesktopBudgetCeiling = uint64_t{1} << 30;

// The handheld's budget for a screen of `width` x `height` pixels.
uint64_t HandheldMemoryBudget(uint64_t width, uint64_t height);
// The desktop's budget on a machine of `physical` bytes (0: unknown, the floor) with a
// screen of `width` x `height` pixels.
uint64_t DesktopMemoryBudget(uint64_t physical, uint64_t width, uint64_t height);

}  // namespace scryva::app
