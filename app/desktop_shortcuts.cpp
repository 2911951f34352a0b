#include "app/desktop_shortcuts.h"

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/messages.h"
#include "viewer/commands/viewer_commands.h"

namespace scryva::app {

std::optional<uint32_t> DesktopShortcutCommand(const ui::WindowSystem& system,
                                               const ui::QueuedMessage& message) {
  const ui::Msg& msg = message.msg;
  if (msg.id != ui::WM_KEYDOWN) return std::nullopt;
  const uint32_t key = static_cast<uint32_t>(msg.wParam);
  if (key == ui::VK_F3) return kCommandFindNext;
  // Full screen turns once a press: a held key's repeats would flip it back and forth.
  if (key == ui::VK_F11) {
    if ((msg.lParam & (intptr_t{1} << 30)) != 0) return std::nullopt;
    return kCommandFullScreen;
  }
  if ((system.GetKeyState(ui::VK_CONTROL) & 0x8000) == 0) return std::nullopt;
  switch (key) {
    case 'O': return kCommandOpen;
    case 'F': return kCommandFindText;
    case 'G': return kCommandGoToPage;
    case 'Q': return kCommandExit;
    default: return std::nullopt;
  }
}

std::optional<int32_t> WheelZoomSteps(const ui::QueuedMessage& message, int32_t& carry) {
  const ui::Msg& msg = message.msg;
  if (msg.id != ui::WM_MOUSEWHEEL || (ui::LowWord(msg.wParam) & ui::MK_CONTROL) == 0)
    return std::nullopt;
  const int32_t turn = static_cast<int16_t>(ui::HighWord(msg.wParam));
  if ((turn > 0 && carry < 0) || (turn < 0 && carry > 0)) carry = 0;
  carry += turn;
  const int32_t steps = carry / ui::WHEEL_DELTA;
  carry -= steps * ui::WHEEL_DELTA;
  return steps;
}

}  // namespace scryva::app
