#include "app/single_instance.h"

#include "platform/ui/messages.h"
#include "platform/ui/window_system.h"

namespace scryva::app {

uint32_t EnforceSingleInstance(ui::WindowSystem& system, const std::u16string& class_name,
                               const std::u16string& title, const char16_t* command_line,
                               bool& handed_over, uint64_t& mutex) {
  handed_over = false;
  mutex = 0;
  for (int attempts = kSingleInstanceAttempts; attempts > 0; --attempts) {
    const uint64_t token = system.CreateNamedMutex(class_name);
    if (token == 0) return kSingleInstanceFailed;
    if (system.LastError() != ui::ERROR_ALREADY_EXISTS) {
      mutex = token;
      return 0;
    }
    system.CloseMutex(token);
    ui::Hwnd running = system.FindWindow(&class_name, &title);
    if (!running) {
      system.Sleep(kSearchRetryMs);
      running = system.FindWindow(&class_name, &title);
    }
    if (running) {
      system.SetForegroundWindow(running);
      std::u16string_view text = command_line != nullptr ? command_line : u"";
      ui::CopyDataStruct data;
      data.dwData = 0;
      data.cbData = static_cast<uint32_t>((text.size() + 1) * 2);
      data.lpData = text.data();
      system.SetLastError(0);
      system.SendMessage(running, ui::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
      // The running program ended before it took the file: try again, and this start may
      // become the running one, rather than end with the file opened nowhere.
      if (system.LastError() == ui::ERROR_INVALID_WINDOW_HANDLE) continue;
      handed_over = true;
      return 0;
    }
  }
  return kSingleInstanceFailed;
}

}  // namespace scryva::app
