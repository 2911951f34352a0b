#pragma once
// The input panel: modelled where the backend says so (headless), docked above the soft-key
// bar; always off otherwise. A change sends WM_SETTINGCHANGE with SPI_SETSIPINFO to every
// top-level window.

#include <cstdint>

#include "platform/ui/shell/shell.h"

namespace scryva::ui {

struct SipInfo {
  uint32_t cbSize = sizeof(SipInfo);
  uint32_t fdwFlags = 0;  // SIPF_ON, SIPF_DOCKED
  Rect rcVisibleDesktop;
  Rect rcSipRect;
  uint32_t dwImDataSize = 0;
  void* pvImData = nullptr;
};

// SPI_GETSIPINFO fills `info`; SPI_SETSIPINFO switches the panel by its SIPF_ON flag.
bool SHSipInfo(Shell& shell, uint32_t action, uint32_t param, SipInfo* info);
void SetInputPanel(Shell& shell, bool on);
Rect InputPanelRect(Shell& shell);
void RegisterInputPanelClass(WindowSystem& ws);

}  // namespace scryva::ui
