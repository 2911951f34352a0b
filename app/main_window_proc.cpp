#include "app/main_window_proc.h"

#include "app/app_host_window.h"
#include "app/command_line.h"
#include "app/help.h"
#include "app/shell_state.h"
#include "app/tree_window.h"
#include "app/viewer_entries.h"
#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/shell/menu.h"
#include "platform/ui/shell/menu_bar.h"
#include "viewer/session/menu_node.h"

namespace scryva::app {
namespace {

inline constexpr uint32_t kEnSetFocus = 0x100;

void ResumeFullScreen(ShellState& state) {
  if (state.full_screen_window != nullptr) state.full_screen_window->ResumeFullScreen();
}

void OnActivate(ShellState& state, ViewerContext& context, AppHostWindow* object,
                const ui::Msg& msg) {
  const bool activated = ui::LowWord(msg.wParam) != ui::WA_INACTIVE;
  if (activated) {
    state.viewer.RestoreFocus(context);
    state.viewer.SetBackground(context, false);
  }
  if (object != nullptr) object->SetActive(activated);
  ResumeFullScreen(state);
  AppHostWindow* main = MainWindowObject(state);
  if (activated && main != nullptr) main->ApplyFullScreenLayout();
  // Only another program taking over sends the viewer to the background; a dialog of its own
  // keeps it at full speed.
  if (!activated && msg.lParam == 0) {
    state.viewer.TrimCaches(context);
    state.viewer.SetBackground(context, true);
  }
}

// A desktop keyboard types characters as text in the user's layout (Shift+8 is '*'), which
// reaches the window as WM_CHAR; the key that typed one then stands for nothing more. Keys
// that type nothing (arrows, paging, F-keys, Esc, anything with Ctrl) keep their meaning.
bool TypedAsText(ui::WindowSystem& system, uint32_t key) {
  if (!system.GetBackend().MakesCharacters()) return false;
  if ((system.GetKeyState(ui::VK_CONTROL) & 0x8000) != 0) return false;
  return key == ui::VK_SPACE || key == ui::VK_MULTIPLY || (key >= '0' && key <= '9') ||
         (key >= 'A' && key <= 'Z');
}

void OnKeyDown(ShellState& state, ViewerContext& context, AppHostWindow* object,
               const ui::Msg& msg) {
  ResumeFullScreen(state);
  const auto key = static_cast<uint32_t>(msg.wParam);
  // Repeats that queued up while the viewer was busy are dropped once the key is up.
  const bool repeat = (static_cast<uintptr_t>(msg.lParam) & (uintptr_t{1} << 30)) != 0;
  if (repeat && (state.system.GetKeyState(key) & 0x8000) == 0) return;
  if (TypedAsText(state.system, key)) return;
  ViewerEntries& viewer = state.viewer;
  switch (key) {
    case ui::VK_PRIOR: viewer.Key(context, object, ViewerKey::kPageUp); return;
    case ui::VK_NEXT: viewer.Key(context, object, ViewerKey::kPageDown); return;
    case ui::VK_END: viewer.Key(context, object, ViewerKey::kEnd); return;
    case ui::VK_HOME: viewer.Key(context, object, ViewerKey::kHome); return;
    case ui::VK_LEFT: viewer.Key(context, object, ViewerKey::kLeft); return;
    case ui::VK_UP: viewer.Key(context, object, ViewerKey::kUp); return;
    case ui::VK_RIGHT: viewer.Key(context, object, ViewerKey::kRight); return;
    case ui::VK_DOWN: viewer.Key(context, object, ViewerKey::kDown); return;
    case ui::VK_MULTIPLY:
    case ui::VK_F8:  // the keypad's star
      viewer.CharKey(context, '*');
      return;
    case ui::VK_F9:  // the keypad's pound
      viewer.CharKey(context, '#');
      return;
    default: viewer.CharKey(context, key); return;
  }
}

void OnCommand(ShellState& state, ViewerContext& context, const ui::Msg& msg) {
  const uint32_t code = ui::HighWord(msg.wParam);
  AppHostWindow* control = HostWindowOf(state.system, ui::Hwnd{static_cast<uint64_t>(msg.lParam)});
  if (code == kEnSetFocus) {
    if (control != nullptr) state.viewer.OnControlFocus(context, control);
    return;
  }
  if (code != 0) return;
  if (control != nullptr) {
    state.viewer.ControlCommand(context, control);
    return;
  }
  const uint32_t id = ui::LowWord(msg.wParam);
  if (id == 0) return;
  // Outside a Pocket PC the bookmark pane's bar takes the Back key over.
  if ((state.mode_flags & 4) == 0 && id == kBookmarksCommand)
    state.back_key = BackKeyOverride::kRequested;
  state.viewer.Command(context, id);
}

void OnScroll(ShellState& state, ViewerContext& context, AppHostWindow* object, ui::Hwnd window,
              const ui::Msg& msg) {
  ResumeFullScreen(state);
  const bool vertical = msg.id == ui::WM_VSCROLL;
  ui::ScrollInfo info;
  state.system.GetScrollInfo(window, vertical ? ui::SB_VERT : ui::SB_HORZ, info);
  ViewerEntries& viewer = state.viewer;
  int32_t position = info.pos;
  switch (ui::LowWord(msg.wParam)) {
    case 0:
      viewer.Scroll(context, object, vertical ? ViewerScroll::kLineUp : ViewerScroll::kLineLeft);
      return;
    case 1:
      viewer.Scroll(context, object, vertical ? ViewerScroll::kLineDown : ViewerScroll::kLineRight);
      return;
    case 2:
      viewer.Scroll(context, object, vertical ? ViewerScroll::kPageUp : ViewerScroll::kPageLeft);
      return;
    case 3:
      viewer.Scroll(context, object, vertical ? ViewerScroll::kPageDown : ViewerScroll::kPageRight);
      return;
    case 4: position = info.pos; break;
    case 5: position = info.track_pos; break;
    case 6: position = info.min; break;
    case 7:
      position = static_cast<int32_t>(int64_t{info.max} - static_cast<int64_t>(info.page));
      break;
    case 8: return;
    default: break;
  }
  const auto range = static_cast<int32_t>(int64_t{info.max} - info.min);
  viewer.ScrollTo(context, object, vertical,
                  static_cast<int32_t>(int64_t{position} - info.min),
                  static_cast<int32_t>(info.page), range);
}

// The wheel steps as the arrow keys do, a notch a line, in every layout: where the page fits
// the view a line down turns it, as Down does, while the window's own bar (which the default
// wheel scrolls) is hidden. Shift turns it sideways; the Control wheel is the main loop's zoom.
void OnWheel(ShellState& state, ViewerContext& context, AppHostWindow* object,
             const ui::Msg& msg) {
  ResumeFullScreen(state);
  const auto turn = static_cast<int16_t>(ui::HighWord(msg.wParam));
  const bool sideways = (ui::LowWord(msg.wParam) & ui::MK_SHIFT) != 0;
  int notches = turn / ui::WHEEL_DELTA;
  if (notches == 0 && turn != 0) notches = turn > 0 ? 1 : -1;  // a fine turn still steps once
  // Away from the user goes back (up or left).
  const ViewerKey key = notches > 0 ? (sideways ? ViewerKey::kLeft : ViewerKey::kUp)
                                    : (sideways ? ViewerKey::kRight : ViewerKey::kDown);
  for (int i = notches < 0 ? -notches : notches; i > 0; --i) state.viewer.Key(context, object, key);
}

intptr_t OnInitMenuPopup(ShellState& state, ViewerContext& context, AppHostWindow* object,
                         ui::Hwnd window, const ui::Msg& msg) {
  const ui::Hmenu menu{static_cast<uint64_t>(msg.wParam)};
  const uint32_t node_id = object != nullptr ? object->FindPopup(menu) : 0;
  if (node_id == 0) return state.system.DefWindowProc(window, msg);
  uint32_t position = 0;
  for (const MenuNode* node = state.viewer.GetPopupItems(context, node_id); node != nullptr;
       node = node->next_sibling, ++position) {
    ui::EnableMenuItem(state.shell, menu, position,
                       ui::MF_BYPOSITION | (node->grayed ? ui::MF_GRAYED : 0));
    ui::CheckMenuItem(state.shell, menu, position,
                      ui::MF_BYPOSITION | (node->checked ? ui::MF_CHECKED : 0));
  }
  return 0;
}

void OnHotKey(ShellState& state, ui::Hwnd window, const ui::Msg& msg) {
  const auto param = static_cast<uintptr_t>(msg.lParam);
  const bool released = (ui::LowWord(param) & ui::MOD_KEYUP) != 0;
  if (ui::HighWord(param) == ui::VK_TBACK) {
    // The Back key comes on press and on release; one press cancels the pane once.
    if (released) return;
    state.system.SendMessage(ui::SHFindMenuBar(state.shell, window), ui::SHCMBM_OVERRIDEKEY,
                             ui::VK_TBACK, 0);
    state.system.Sleep(kBackKeyDelayMs);
    state.system.SendMessage(window, ui::WM_COMMAND, kCancelCommand, 0);
    return;
  }
  if (!released && state.full_screen_window != nullptr)
    state.full_screen_window->SuspendFullScreen();
}

}  // namespace

intptr_t MainWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg) {
  ShellState* state = StateOf(system);
  if (state == nullptr || state->context == nullptr) return system.DefWindowProc(window, msg);
  ViewerContext& context = *state->context;
  ViewerEntries& viewer = state->viewer;
  AppHostWindow* object = HostWindowOf(system, window);
  // The pen on the window's own scroll bars is the bars' (they send WM_VSCROLL, WM_HSCROLL).
  if (ui::IsScrollBarPen(system, window, msg)) return system.DefWindowProc(window, msg);
  switch (msg.id) {
    case ui::WM_SIZE: {
      const uintptr_t type = msg.wParam;
      if (type == 1 || type == 3 || type == 4 || object == nullptr) return 0;
      const auto size = static_cast<uintptr_t>(msg.lParam);
      viewer.Resize(context, object, static_cast<int32_t>(ui::LowWord(size)),
                    static_cast<int32_t>(ui::HighWord(size)));
      return 0;
    }
    case ui::WM_ACTIVATE:
      OnActivate(*state, context, object, msg);
      return 0;
    case ui::WM_PAINT:
      // A window without its object yet is validated by the default procedure.
      if (object == nullptr) return system.DefWindowProc(window, msg);
      viewer.Paint(context, object);
      return 0;
    case ui::WM_CLOSE:
      viewer.Command(context, kExitCommand);
      return 0;
    case ui::WM_SETTINGCHANGE:
      if (msg.wParam == ui::SETTINGCHANGE_RESET || msg.wParam == ui::SPI_SETSIPINFO) {
        // A new screen size: the shell's strips span the new width before the window follows.
        if (msg.wParam == ui::SETTINGCHANGE_RESET) state->shell.FollowScreen();
        if (AppHostWindow* main = MainWindowObject(*state)) main->ApplyFullScreenLayout();
      }
      return 0;
    case ui::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const ui::DrawItemStruct*>(msg.lParam);
      AppHostWindow* button = item != nullptr ? HostWindowOf(system, item->hwndItem) : nullptr;
      if (button != nullptr) {
        button->pending_draw_item = item;
        viewer.DrawButton(context, button, (item->itemState & ui::ODS_SELECTED) != 0 ? 1 : 0);
        button->pending_draw_item = nullptr;
      }
      return system.DefWindowProc(window, msg);
    }
    case ui::WM_COPYDATA: {
      HostString path;
      if (ReadHandOverPath(msg.wParam, reinterpret_cast<const ui::CopyDataStruct*>(msg.lParam),
                           path) &&
          !path.IsEmpty()) {
        viewer.ReopenDocument(context, path.Characters());
      }
      return 0;
    }
    case ui::WM_NOTIFY: {
      const auto* header = reinterpret_cast<const ui::NmHdr*>(msg.lParam);
      if (header != nullptr && header->code == ui::TVN_SELCHANGED)
        return system.SendMessage(header->hwndFrom, kTreeNotifyMessage, msg.wParam, msg.lParam);
      return system.DefWindowProc(window, msg);
    }
    case ui::WM_HELP:
      ShowHelp(*state);
      return 0;
    case ui::WM_KEYDOWN:
      OnKeyDown(*state, context, object, msg);
      return 0;
    case ui::WM_KEYUP:
      return 0;
    case ui::WM_CHAR:
      // Only where characters come as text; elsewhere WM_KEYDOWN already took the key.
      if (system.GetBackend().MakesCharacters()) {
        ResumeFullScreen(*state);
        viewer.CharKey(context, static_cast<uint32_t>(msg.wParam));
      }
      return 0;
    case ui::WM_COMMAND:
      OnCommand(*state, context, msg);
      return 0;
    case ui::WM_HSCROLL:
    case ui::WM_VSCROLL:
      OnScroll(*state, context, object, window, msg);
      return 0;
    case ui::WM_INITMENUPOPUP:
      return OnInitMenuPopup(*state, context, object, window, msg);
    case ui::WM_MOUSEWHEEL:
      OnWheel(*state, context, object, msg);
      return 0;
    case ui::WM_MOUSEMOVE: {
      const ui::Point p = ui::PointFromParam(msg.lParam);
      viewer.Pen(context, ViewerPen::kMove, p.x, p.y, object);
      return 0;
    }
    case ui::WM_LBUTTONDOWN:
    case ui::WM_LBUTTONDBLCLK: {
      ResumeFullScreen(*state);
      system.SetCapture(window);
      const ui::Point p = ui::PointFromParam(msg.lParam);
      viewer.Pen(context, msg.id == ui::WM_LBUTTONDOWN ? ViewerPen::kDown : ViewerPen::kDoubleTap,
                 p.x, p.y, object);
      return 0;
    }
    case ui::WM_LBUTTONUP: {
      const ui::Point p = ui::PointFromParam(msg.lParam);
      viewer.Pen(context, ViewerPen::kUp, p.x, p.y, object);
      system.ReleaseCapture();
      return 0;
    }
    case ui::WM_ENTERMENULOOP:
      return 0;
    case ui::WM_EXITMENULOOP:
      ResumeFullScreen(*state);
      return 0;
    case ui::WM_CAPTURECHANGED:
      viewer.CaptureLost(context);
      return 0;
    case ui::WM_HOTKEY:
      OnHotKey(*state, window, msg);
      return 0;
    default:
      return system.DefWindowProc(window, msg);
  }
}

}  // namespace scryva::app
