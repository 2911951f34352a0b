#pragma once
// The records behind window and timer handles; shared by the files that implement
// WindowSystem.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window_system.h"

namespace scryva::ui {

struct WindowSystem::Window {
  Hwnd hwnd;
  size_t class_index = 0;
  WindowProc proc = nullptr;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  uintptr_t id = 0;
  Hwnd parent;
  Hwnd owner;
  std::vector<Hwnd> children;  // front first
  Rect rect;                   // in the parent's client coordinates (screen without parent)
  std::u16string text;
  void* user_data = nullptr;
  std::unique_ptr<ControlState> control;
  Hgdi font;
  Rect invalid;  // client coordinates
  bool erase = false;
  bool painted = false;  // BeginPaint ran during the current WM_PAINT
  ScrollInfo scroll[2];
  int tracked_bar = -1;   // SB_HORZ or SB_VERT while the pen holds it
  uint32_t tracked_part = 0;  // the scroll code the held part sends (5 for the thumb)
  int32_t thumb_grab = 0;     // pen to thumb start along the bar
  int dispatch_depth = 0;  // procedures of this window running now
  bool destroying = false;
  bool destroyed = false;
};

struct WindowSystem::Timer {
  Hwnd hwnd;
  uintptr_t id = 0;
  uint32_t period_ms = 0;
  uint64_t due_ms = 0;
  TimerProc proc = nullptr;
  uint64_t token = 0;
  int dispatch_depth = 0;
  bool killed = false;
};

}  // namespace scryva::ui
